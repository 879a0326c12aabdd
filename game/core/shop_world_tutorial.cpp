// Tutorial steps (to come with the tutorial code).
#include "game/core/shop_world.h"

void ShopWorld::CheckTutorialStep() {}

bool ShopWorld::StartTutorial(int index) { return mTutorial.Start(index); }

bool ShopWorld::IsTutorialDone(int index) const { return mTutorial.IsDone(index); }
