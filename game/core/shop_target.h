// What a tutorial points at in the shop between weeks: a tab, a card's buy or sell button, or
// nothing (every click works as usual).
#pragma once

enum class ShopTargetKind { kTab, kBuy, kSell, kNone };
