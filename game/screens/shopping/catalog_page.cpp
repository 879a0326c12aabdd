// A catalogue page: the grid of its first eight offered cards, hit searches and drawing.
#include "game/screens/shopping/catalog_page.h"

#include "game/screens/shopping/catalog_item.h"

namespace {


// Lays the offered cards of a page into eight slots and finds the card under a point. Position,
// hit search and drawing each walk the cards in page order and advance the slot only for an
// offered card, so they agree on who stands where as long as these loops keep the same rule. Slots
// are recomputed on each call, so a card becoming offered moves the later ones at once.
TVec2 SlotPosition(int slot) {
    const TPoint corner = CatalogPage::SlotCorner(slot);
    return TVec2(float(corner.x), float(corner.y));
}

}  // namespace

void CatalogPage::Add(CatalogItem* item) {
    if (!item)
        return;
    item->SetPage(this);
    mItems.push_back(item);
}

TVec2 CatalogPage::GridPosition(int card) const {
    int slot = 0;
    // If cards 0, 2 and 3 are offered, card 3 takes slot 2, at (404, 110). A card that is not
    // offered, or an index outside the page, falls through to the off-screen position.
    for (int i = 0; i < Size() && slot < kShownCards; ++i) {
        if (!mItems[size_t(i)]->IsOffered())
            continue;
        if (i == card)
            return SlotPosition(slot);
        ++slot;
    }
    return TVec2(kOffScreenX, kOffScreenY);
}

bool CatalogPage::IsEmpty() const {
    for (const CatalogItem* item : mItems)
        if (item->IsOffered())
            return false;
    return true;
}

// Offered cards past the eighth count too, so a page can report something new that is not among
// its shown cards.
bool CatalogPage::HasNew() const {
    for (const CatalogItem* item : mItems)
        if (item->IsOffered() && item->IsNew())
            return true;
    return false;
}

// Only the shown cards take clicks: the ones past the eighth sit off the screen.
template <class Hit>
int CatalogPage::FindShown(Hit hit) const {
    int slot = 0;
    for (int i = 0; i < Size() && slot < kShownCards; ++i) {
        const CatalogItem& item = *mItems[size_t(i)];
        if (!item.IsOffered())
            continue;
        // The result is the card's index in the page, not its slot.
        if (hit(item, SlotPosition(slot)))
            return i;
        ++slot;
    }
    return -1;
}

int CatalogPage::BuyHitCard(const TPoint& point) const {
    return FindShown([&](const CatalogItem& item, const TVec2& grid) { return item.BuyHit(grid, point); });
}

int CatalogPage::SellHitCard(const TPoint& point) const {
    return FindShown([&](const CatalogItem& item, const TVec2& grid) { return item.SellHit(grid, point); });
}

int CatalogPage::AreaHitCard(const TPoint& point, bool mustBeUnlocked) const {
    return FindShown([&](const CatalogItem& item, const TVec2& grid) {
        return (!mustBeUnlocked || item.IsUnlocked()) && item.AreaHit(grid, point);
    });
}

int CatalogPage::ShownCount() const {
    int shown = 0;
    for (const CatalogItem* item : mItems)
        if (item->IsOffered() && shown < kShownCards)
            ++shown;
    return shown;
}

void CatalogPage::Draw(int mouseX, int mouseY, bool held) const {
    int slot = 0;
    for (int i = 0; i < Size() && slot < kShownCards; ++i) {
        CatalogItem& item = *mItems[size_t(i)];
        if (!item.IsOffered())
            continue;
        const TVec2 grid = SlotPosition(slot++);
        item.Draw(grid.x, grid.y, mouseX, mouseY, held);
    }
}
