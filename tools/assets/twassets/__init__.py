# Shared writers and drawing helpers of the asset generators.
