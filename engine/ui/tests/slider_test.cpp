// Sliders: value clamping, messages to the parent, presses beside the thumb and dragging.
#include "engine/ui/image.h"
#include "engine/ui/message.h"
#include "engine/ui/slider.h"
#include "engine/ui/tests/ui_fixture.h"

#include <vector>

namespace {

class Parent : public TWindow {
public:
    bool OnMessage(TMessage* m) override {
        types.push_back(m->GetType());
        return true;
    }
    std::vector<int> types;
};

class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        mParent = Add<Parent>(mScreen, 0, 0, 800, 600);
        mSlider = new TSlider();
        mParent->AddChild(mSlider, false);
        mSlider->AddChild(mSlider->GetThumb(), false);
        mSlider->GetThumb()->SetSize(20, 20);
        mSlider->MoveTo(100, 100);
        mSlider->SetSize(200, 20);  // built without a description: vertical, and wide as given
        mSlider->SetValue(0, true);
    }
    Parent* mParent = nullptr;
    TSlider* mSlider = nullptr;
};

TEST_F(SliderTest, ValueIsClampedAndQuietChangesSendNothing) {
    mSlider->SetValue(1.7f, false);
    EXPECT_EQ(mSlider->GetValue(), 1.0f);
    mSlider->SetValue(0.5f, true);
    EXPECT_EQ(mSlider->GetValue(), 0.5f);
    EXPECT_EQ(mParent->types, std::vector<int>{kSliderChanged});
}

TEST_F(SliderTest, WithoutAParentNoMessageIsSent) {
    mParent->RemoveChild(mSlider);
    mSlider->SetValue(0.3f, false);
    const TPoint outside(0, 19);
    mSlider->OnMouseDown(&outside);
    EXPECT_TRUE(mParent->types.empty());
    mParent->AddChild(mSlider, false);
}

TEST_F(SliderTest, PressesBesideTheThumbReportTheSideAndLeaveTheValue) {
    // Vertical, the thumb at the top: a press beside it on the rail counts as after it.
    Send(kEventMouseDown, 150, 110);
    Send(kEventMouseUp, 150, 110);
    EXPECT_EQ(mSlider->GetValue(), 0.0f);
    ASSERT_FALSE(mParent->types.empty());
    EXPECT_EQ(mParent->types.front(), kSliderAfter);
}

TEST_F(SliderTest, DraggingToTheFarEdgeGivesOneAndReleaseReports) {
    mSlider->SetSize(20, 200);
    mSlider->SetValue(0, true);
    Send(kEventMouseDown, 105, 105);  // on the thumb
    Send(kEventMouseMove, 105, 200);
    Send(kEventMouseMove, 105, 400);  // far beyond the slider: the capture keeps the drag
    Send(kEventMouseUp, 105, 400);
    EXPECT_EQ(mSlider->GetValue(), 1.0f);
    EXPECT_EQ(mSlider->GetThumb()->GetRect().top, 180);  // height minus the thumb's
    ASSERT_GE(mParent->types.size(), 2u);
    EXPECT_EQ(mParent->types.back(), kSliderReleased);
    EXPECT_EQ(mParent->types.front(), kSliderChanged);
}

}  // namespace
