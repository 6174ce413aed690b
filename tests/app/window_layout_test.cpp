#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pendulum/app/window_layout.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {
namespace {

// What a change to the layout table or the field table must keep true for the
// window and the page to build from them: a field added to one table only, a
// name given twice or a control laid over another fail here.

std::vector<LayoutControl> AllControls()
{
    std::vector<LayoutControl> controls;
    ForEachControl([&controls](const LayoutControl& control) { controls.push_back(control); });
    return controls;
}

bool Overlap(const PixelBox& a, const PixelBox& b)
{
    return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

TEST(WindowLayoutTest, EveryFieldOfTheFieldTableHasOneEditFieldAndEveryEditFieldAField)
{
    std::map<std::string, int> rows;
    for (const LayoutControl& row : kWindowLayout) {
        if (row.kind == ControlKind::kField) {
            ++rows[std::string(row.name)];
            EXPECT_TRUE(FieldOfControl(row.name).has_value()) << row.name << " is in no row of the field table";
            EXPECT_FALSE(row.caption.text.empty()) << row.name << " has no caption";
        }
    }
    for (int field = 0; field < kFieldCount; ++field)
        EXPECT_EQ(rows[std::string(ControlOfField(field))], 1) << kRunFields[static_cast<std::size_t>(field)].option;
}

TEST(WindowLayoutTest, NamesEveryControlOnce)
{
    std::set<std::string_view> names;
    for (const LayoutControl& control : AllControls())
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
}

TEST(WindowLayoutTest, NumbersTheWidgetsZeroToNInTabOrderAndNothingElse)
{
    std::vector<std::int32_t> orders;
    for (const LayoutControl& control : AllControls()) {
        if (IsWidget(control.kind))
            orders.push_back(control.tabOrder);
        else
            EXPECT_EQ(control.tabOrder, kNoTab) << control.name;
    }
    ASSERT_EQ(orders.size(), kWidgetCount);
    // Created in tab order, so the orders come out sorted.
    for (std::size_t i = 0; i < orders.size(); ++i)
        EXPECT_EQ(orders[i], static_cast<std::int32_t>(i));
}

TEST(WindowLayoutTest, HasOneOfEachControlTheWindowActsOn)
{
    std::map<ControlKind, int> counts;
    for (const LayoutControl& control : AllControls())
        ++counts[control.kind];
    for (const ControlKind kind :
         {ControlKind::kPlotArea, ControlKind::kOmegaReadout, ControlKind::kThetaReadout, ControlKind::kRunButton,
          ControlKind::kClearButton, ControlKind::kExitButton, ControlKind::kProgressBar})
        EXPECT_EQ(counts[kind], 1) << static_cast<int>(kind);
}

TEST(WindowLayoutTest, PlacesEveryControlInTheClientAreaAndNoWidgetOverAnother)
{
    const std::vector<LayoutControl> controls = AllControls();
    for (const LayoutControl& control : controls) {
        const PixelBox& box = control.box;
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.width > 0 && box.height > 0 && box.Right() <= kClientWidth &&
                    box.Bottom() <= kClientHeight)
            << control.name;
    }
    // Labels may overlap one another; a widget covers whatever lies under it.
    for (const LayoutControl& a : controls) {
        for (const LayoutControl& b : controls) {
            if (&a != &b && IsWidget(a.kind) && (IsWidget(b.kind) || b.kind == ControlKind::kPlotArea)) {
                EXPECT_FALSE(Overlap(a.box, b.box)) << a.name << " and " << b.name;
            }
        }
    }
    for (const LayoutControl& row : kWindowLayout) {
        if (!row.caption.name.empty()) {
            EXPECT_FALSE(Overlap(row.box, row.caption.box)) << row.name << " and its caption";
        }
    }
}

}  // namespace
}  // namespace pendulum
