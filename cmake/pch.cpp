// The shared precompiled headers are built beside this otherwise empty source.
