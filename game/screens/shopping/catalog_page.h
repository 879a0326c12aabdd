// A page of the shop's catalogue: its cards in page order, of which the first eight offered are
// shown in two rows of four.
#pragma once
#include "engine/core/point.h"
#include "engine/core/vec.h"

#include <vector>

class CatalogItem;

class CatalogPage {
public:
    static constexpr int kShownCards = 8;
    static constexpr int kCardWidth = 155, kCardHeight = 195;
    // Where a card not shown sits.
    static constexpr float kOffScreenX = 800.0f, kOffScreenY = 600.0f;

    // The top-left corner of grid slot 0..7 (two rows of four).
    static TPoint SlotCorner(int slot) { return TPoint((slot % 4) * 182 + 40, (slot / 4) * 205 + 110); }

    void Clear() { mItems.clear(); }
    // The page does not own its cards; the card learns its page.
    void Add(CatalogItem* item);
    int Size() const { return int(mItems.size()); }
    CatalogItem* At(int card) const { return card >= 0 && card < Size() ? mItems[size_t(card)] : nullptr; }

    // Where a card sits: (800, 600), off the screen, when it is not among the first eight offered.
    TVec2 GridPosition(int card) const;
    bool IsEmpty() const;
    // How many cards show: the offered ones, at most eight.
    int ShownCount() const;
    bool HasNew() const;

    // The first shown card in page order that the point hits, or -1.
    int BuyHitCard(const TPoint& point) const;
    int SellHitCard(const TPoint& point) const;
    int AreaHitCard(const TPoint& point, bool mustBeUnlocked) const;

    void Draw(int mouseX, int mouseY, bool held) const;

private:
    template <class Hit>
    int FindShown(Hit hit) const;

    std::vector<CatalogItem*> mItems;
};
