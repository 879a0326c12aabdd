// The picture each upgrade stands for on the floor and in the catalogue.
#pragma once
#include "engine/core/string.h"
#include "game/core/upgrade_ids.h"

// The image that stands for an upgrade; empty for ids without one.
TString UpgradeImageName(UpgradeId id);
