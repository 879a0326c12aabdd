// The asset manager: class ids, weak entries, and releasing and restoring every live asset.
#include "engine/core/asset.h"
#include "engine/core/asset_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the device calls each asset receives, in order, into a shared journal.
class RecordingAsset : public TAsset {
public:
    // The journal is borrowed, not owned, so it must outlive the asset; each test declares it
    // before the assets that write to it.
    RecordingAsset(std::string name, std::vector<std::string>* journal) : mName(std::move(name)), mJournal(journal) {}
    // The body is empty because only the function's address matters: it is the class id that
    // IsKindOf compares.
    static void ClassId() {}
    const char* GetClassName() const override { return "RecordingAsset"; }
    // Checks its own id first, then defers to the base, so an instance answers yes to both
    // &RecordingAsset::ClassId and &TAsset::ClassId.
    bool IsKindOf(TAssetClassId id) const override { return id == &RecordingAsset::ClassId || TAsset::IsKindOf(id); }
    void ReleaseDeviceData() override { mJournal->push_back("release " + mName); }
    void Restore() override { mJournal->push_back("restore " + mName); }

private:
    std::string mName;
    std::vector<std::string>* mJournal;
};

// A sibling of RecordingAsset under the same base, there so that id checks and casts have a wrong
// class to fail on.
class OtherAsset : public TAsset {
public:
    static void ClassId() {}
    bool IsKindOf(TAssetClassId id) const override { return id == &OtherAsset::ClassId || TAsset::IsKindOf(id); }
};

}  // namespace

TEST(TAsset, ClassIdsAndCasts) {
    std::vector<std::string> journal;
    const std::shared_ptr<TAsset> recording = std::make_shared<RecordingAsset>("a", &journal);
    // Both ClassId bodies are empty, so a linker that folds identical functions could give them
    // one address. The kind checks and casts below depend on the two staying distinct.
    EXPECT_NE(&RecordingAsset::ClassId, &OtherAsset::ClassId);
    EXPECT_TRUE(recording->IsKindOf(&TAsset::ClassId));
    EXPECT_TRUE(recording->IsKindOf(&RecordingAsset::ClassId));
    EXPECT_FALSE(recording->IsKindOf(&OtherAsset::ClassId));
    EXPECT_STREQ(TAsset().GetClassName(), "TAsset");

    const std::shared_ptr<RecordingAsset> cast = AssetCast<RecordingAsset>(recording);
    ASSERT_TRUE(cast);
    EXPECT_EQ(recording.use_count(), 2);  // the cast shares ownership
    EXPECT_FALSE(AssetCast<OtherAsset>(recording));
    EXPECT_FALSE(AssetCast<RecordingAsset>(std::shared_ptr<TAsset>()));
    // The pointer obtained from the object itself shares the same control block, so it equals the
    // original owner.
    EXPECT_EQ(cast->shared_from_this(), recording);
}

TEST(TAssetManager, GetFollowsTheLiveManager) {
    // Holds only if no manager from an earlier test is still alive, since Get follows a
    // process-wide instance.
    EXPECT_EQ(TAssetManager::Get(), nullptr);
    {
        TAssetManager manager;
        EXPECT_EQ(TAssetManager::Get(), &manager);
    }
    EXPECT_EQ(TAssetManager::Get(), nullptr);
}

TEST(TAssetManager, WeakEntriesDieWithTheirLastOwner) {
    TAssetManager manager;
    std::vector<std::string> journal;
    auto asset = std::make_shared<RecordingAsset>("tex", &journal);
    manager.Register("images/logo.png", asset);
    EXPECT_EQ(manager.Find("images/logo.png"), asset);
    EXPECT_EQ(asset.use_count(), 1);  // the manager holds no ownership

    // Drops the only owner: the weak entry expires at once, but its key stays until ReleaseAll
    // prunes it.
    asset.reset();
    EXPECT_FALSE(manager.Find("images/logo.png"));
    EXPECT_FALSE(manager.Find("never/registered"));  // enters the key, still nothing
    // The two entries are the expired "images/logo.png" and "never/registered", which the failed
    // Find has just added.
    EXPECT_EQ(manager.GetEntryCount(), 2);
    manager.ReleaseAll();  // dead entries are pruned
    EXPECT_EQ(manager.GetEntryCount(), 0);
    EXPECT_TRUE(journal.empty());

    auto replaced = std::make_shared<RecordingAsset>("b", &journal);
    // The argument is this asset's only owner, so it dies when the statement ends and "k" is
    // already a dead entry when it is registered again.
    manager.Register("k", std::make_shared<RecordingAsset>("a", &journal));
    manager.Register("k", replaced);
    EXPECT_EQ(manager.Find("k"), replaced);
    // Removes the entry although the asset itself is still owned by the local variable.
    manager.Remove("k");
    EXPECT_FALSE(manager.Find("k"));
}

TEST(TAssetManager, ReleaseAndRestoreEveryLiveAssetInKeyOrder) {
    TAssetManager manager;
    std::vector<std::string> journal;
    auto b = std::make_shared<RecordingAsset>("b", &journal);
    auto a = std::make_shared<RecordingAsset>("a", &journal);
    auto dead = std::make_shared<RecordingAsset>("dead", &journal);
    // Registered as b before a, so the a, b order in the journal can only come from the keys.
    manager.Register("b", b);
    manager.Register("a", a);
    manager.Register("c", dead);
    dead.reset();

    manager.RestoreAll();  // dead entries are skipped and stay
    EXPECT_EQ(manager.GetEntryCount(), 3);
    manager.ReleaseAll();
    EXPECT_EQ(manager.GetEntryCount(), 2);
    manager.RestoreAll();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"restore a", "restore b", "release a", "release b", "restore a", "restore b"}));
}

// An asset whose release lets go of its last outside owner must survive the call.
TEST(TAssetManager, ReleaseHoldsTheAssetForTheCall) {
    struct SelfDropping : TAsset {
        std::shared_ptr<TAsset>* mOwner = nullptr;
        bool* mAliveAfterDrop = nullptr;
        void ReleaseDeviceData() override {
            // Empties the test's owner variable; from here on only a reference held by ReleaseAll
            // keeps this object alive.
            mOwner->reset();
            *mAliveAfterDrop = true;  // touches this after the drop: ASan catches a use after free
        }
    };
    TAssetManager manager;
    bool alive = false;
    auto asset = std::make_shared<SelfDropping>();
    std::shared_ptr<TAsset> owner = asset;
    asset->mOwner = &owner;
    asset->mAliveAfterDrop = &alive;
    manager.Register("x", owner);
    // Leaves owner as the sole strong reference, which makes the reset inside ReleaseDeviceData
    // the last outside one.
    asset.reset();
    manager.ReleaseAll();
    EXPECT_TRUE(alive);
    EXPECT_FALSE(owner);
    EXPECT_FALSE(manager.Find("x"));
}
