// The asset map's loaders for every kind of file the engine keeps as an asset, registered from one
// place: the layers that load them sit above the core's asset map, and this layer sees them all.
#pragma once

// ".png" and ".jpg" pictures, ".xml" and ".anm" animations, ".mesh" meshes, ".ogg" sounds and
// ".lua" scripts. Called once at start-up, before the engine entry.
void RegisterEngineAssetLoaders();

// The extensions RegisterEngineAssetLoaders fills, ended by a null pointer.
extern const char* const kEngineAssetExtensions[];
