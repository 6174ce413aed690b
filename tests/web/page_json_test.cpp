/*
 * Parses the JSON texts behind the page with Qt and compares them with the tables they should
 * mirror: kRunFields, the controls that ForEachControl visits, kNamedRegimes and kReplaySpeeds.
 * Parsed turns a text into a document, and PageControls indexes the layout's controls by name for
 * the tests that look them up. The caption, colours, tab order and spoken names are written out
 * here as literals, so changing them in the layout means changing them here too. The tests share
 * no state; each asks for its JSON afresh.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pendulum/app/named_regimes.h"
#include "pendulum/app/replay_clock.h"
#include "pendulum/app/window_layout.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/web/page_json.h"

namespace pendulum {
namespace {

// The page builds its controls from these texts alone: whatever they miss or
// get wrong, the page shows wrong.

QJsonDocument Parsed(const std::string& json)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    // An EXPECT, since gtest's ASSERT macros need a function returning void. After a parse error
    // the null document is still returned, and lookups in it give empty values, so the caller's
    // own checks fail too.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << json;
    return document;
}

std::map<std::string, QJsonObject> PageControls()
{
    std::map<std::string, QJsonObject> controls;
    // The array holds its own share of the data, so it outlives the temporary document and object
    // it is taken from.
    for (const auto& value : Parsed(LayoutJson()).object()[QStringLiteral("controls")].toArray()) {
        const QJsonObject control = value.toObject();
        // emplace keeps the first entry and reports false for a name already there, so two
        // controls with one name fail here instead of one hiding the other.
        EXPECT_TRUE(controls.emplace(control[QStringLiteral("name")].toString().toStdString(), control).second);
    }
    return controls;
}

TEST(PageJsonTest, GivesTheFieldsInReadingOrderWithTheirDefaults)
{
    const QJsonArray fields = Parsed(FieldsJson()).array();
    // Stops the test on a wrong count, as the loop would otherwise compare entries that are not
    // there.
    ASSERT_EQ(fields.size(), kFieldCount);
    for (int i = 0; i < kFieldCount; ++i) {
        const RunField& field = kRunFields[static_cast<std::size_t>(i)];
        EXPECT_EQ(fields[i][QStringLiteral("control")].toString().toStdString(), ControlOfField(i));
        EXPECT_EQ(fields[i][QStringLiteral("defaultText")].toString().toStdString(), field.defaultText);
    }
}

TEST(PageJsonTest, GivesTheWindowsCaptionSizeAndBackground)
{
    const QJsonObject layout = Parsed(LayoutJson()).object();
    // Compared character for character, the run of 87 spaces and the spelling included.
    EXPECT_EQ(layout[QStringLiteral("caption")].toString(),
              QStringLiteral("Davodure voridiruv") + QString(87, QLatin1Char(' ')) +
                  QStringLiteral("ver_1_1a - initiation steps can be eventualy ommited"));
    // toInt gives 0 for a value that is not a whole number, so a size written as a string such as
    // "1024" fails too.
    EXPECT_EQ(layout[QStringLiteral("width")].toInt(), 1024);
    EXPECT_EQ(layout[QStringLiteral("height")].toInt(), 742);
    EXPECT_EQ(layout[QStringLiteral("background")].toString(), QStringLiteral("rgb(128, 0, 0)"));
}

TEST(PageJsonTest, PlacesEveryControlOfTheWindowButExitWhereTheWindowHasIt)
{
    // A copy to be used up: each control matched with the window's is erased, and whatever is left
    // at the end exists on the page alone.
    std::map<std::string, QJsonObject> page = PageControls();
    ForEachControl([&page](const LayoutControl& control) {
        const auto found = page.find(std::string(control.name));
        if (control.kind == ControlKind::kExitButton) {
            EXPECT_EQ(found, page.end()) << "a page is closed with its tab";
            return;
        }
        // Inside the lambda this returns from the lambda only, so one missing control does not
        // keep the rest from being checked.
        ASSERT_NE(found, page.end()) << control.name;
        const QJsonObject& element = found->second;
        EXPECT_EQ(element[QStringLiteral("left")].toInt(), control.box.left) << control.name;
        EXPECT_EQ(element[QStringLiteral("top")].toInt(), control.box.top) << control.name;
        EXPECT_EQ(element[QStringLiteral("width")].toInt(), control.box.width) << control.name;
        EXPECT_EQ(element[QStringLiteral("height")].toInt(), control.box.height) << control.name;
        // Comes last because element refers into the entry being erased.
        page.erase(found);
    });
    // The message is evaluated only on failure, when the map has a first entry to name.
    EXPECT_TRUE(page.empty()) << page.begin()->first << " is no control of the window";
}

TEST(PageJsonTest, NumbersTheTabOrderFromOneAsTheWindowLessExit)
{
    std::vector<std::pair<int, std::string>> focusable;
    for (const auto& [name, control] : PageControls()) {
        // A missing or null tabIndex reads as 0, so controls outside the tab order drop out here.
        if (const int tabIndex = control[QStringLiteral("tabIndex")].toInt(); tabIndex > 0)
            focusable.emplace_back(tabIndex, name);
    }
    // The map yields controls by name; sorting the pairs puts them in order of tab number.
    std::sort(focusable.begin(), focusable.end());
    const std::vector<std::string> expected = {"Edit1",  "Edit2",     "Edit3",     "Edit4",   "Button3",
                                               "Edit10", "MaskEdit2", "MaskEdit3", "Button5", "Edit6",
                                               "Edit7",  "Edit8",     "Edit5"};
    ASSERT_EQ(focusable.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Numbers must run on without gaps or repeats: Button3, at index 4, must carry 5, and
        // Edit5, at index 12, must carry 13.
        EXPECT_EQ(focusable[i].first, static_cast<int>(i) + 1);
        EXPECT_EQ(focusable[i].second, expected[i]);
    }
}

TEST(PageJsonTest, NamesTheFieldsAndReadoutsForAScreenReader)
{
    const std::map<std::string, QString> expected = {
        {"Edit3", QStringLiteral("starting value of theta")},
        {"Edit7", QStringLiteral("starting value of omega")},
        {"Edit1", QStringLiteral("force frequency")},
        {"Edit2", QStringLiteral("repetition rate of plotting")},
        {"Edit4", QStringLiteral("quality factor")},
        {"Edit10", QStringLiteral("force amplitude")},
        {"Edit6", QStringLiteral("number of steps")},
        {"Edit8", QStringLiteral("number of first steps omitted")},
        {"Edit5", QStringLiteral("vertical axis scale")},
        {"MaskEdit3", QStringLiteral("running theta")},
        {"MaskEdit2", QStringLiteral("running omega")},
    };
    // Looked up with at(), which throws on a name the page lacks and so fails the test.
    const std::map<std::string, QJsonObject> page = PageControls();
    for (const auto& [name, spoken] : expected)
        EXPECT_EQ(page.at(name)[QStringLiteral("spokenName")].toString(), spoken) << name;
}

// What one control should look like on the page. A null color expects a JSON null; a null flow
// leaves the flow unchecked.
struct LabelCase {
    const char* name;
    const char* text;
    int fontSize;
    bool bold;
    const char* color;
    const char* flow;
};

TEST(PageJsonTest, StylesTextAsTheWindowPaintsIt)
{
    const LabelCase cases[] = {
        {"Label9", "starting value of theta", 11, true, "rgb(255, 255, 0)", "line"},
        {"Label7", "repetition rate of ploting", 11, true, "rgb(255, 255, 0)", "line"},
        {"Label14", "running omega", 11, true, "rgb(255, 255, 0)", "line"},
        {"Label16", "2-D phase space of the dumped - enforced pendulum: omega vs. theta", 13, false,
         "rgb(192, 220, 192)", "line"},
        {"Label23", "Phase portrait of a damped, periodically driven pendulum.", 11, false, "rgb(128, 128, 128)",
         "wrapped"},
        {"Label1",
         "Time step 0.0001, semi-implicit Euler steps in 80-bit arithmetic; every sampled state is one pixel.", 11,
         false, "rgb(128, 128, 128)", "centred"},
        {"MaskEdit2", "     ", 11, true, nullptr, nullptr},
        {"Button3", "Run", 15, false, "rgb(0, 0, 0)", nullptr},
        {"Button5", "Clear", 15, false, nullptr, nullptr},
    };
    const std::map<std::string, QJsonObject> page = PageControls();
    for (const LabelCase& c : cases) {
        const QJsonObject& control = page.at(c.name);
        EXPECT_EQ(control[QStringLiteral("text")].toString(), QLatin1String(c.text)) << c.name;
        EXPECT_EQ(control[QStringLiteral("fontSize")].toInt(), c.fontSize) << c.name;
        EXPECT_EQ(control[QStringLiteral("bold")].toBool(), c.bold) << c.name;
        if (c.color) {
            EXPECT_EQ(control[QStringLiteral("color")].toString(), QLatin1String(c.color)) << c.name;
        } else {
            // isNull holds for an explicit null only, so leaving the key out fails as well.
            EXPECT_TRUE(control[QStringLiteral("color")].isNull()) << c.name;
        }
        if (c.flow) {
            EXPECT_EQ(control[QStringLiteral("flow")].toString(), QLatin1String(c.flow)) << c.name;
        }
    }
}

// The page's companion offers the window's regimes with the same texts, and
// replays at the window's speeds.
TEST(PageJsonTest, GivesTheCompanionTheRegimesAndReplaySpeeds)
{
    const QJsonObject companion = Parsed(CompanionJson()).object();
    const QJsonArray regimes = companion[QStringLiteral("regimes")].toArray();
    ASSERT_EQ(regimes.size(), static_cast<qsizetype>(kNamedRegimes.size()));
    for (std::size_t i = 0; i < kNamedRegimes.size(); ++i) {
        const QJsonObject regime = regimes[static_cast<qsizetype>(i)].toObject();
        EXPECT_EQ(regime[QStringLiteral("name")].toString().toStdString(), kNamedRegimes[i].name);
        const QJsonArray texts = regime[QStringLiteral("texts")].toArray();
        ASSERT_EQ(texts.size(), kFieldCount);
        for (int field = 0; field < kFieldCount; ++field)
            EXPECT_EQ(texts[field].toString().toStdString(), kNamedRegimes[i].texts[static_cast<std::size_t>(field)]);
    }
    const QJsonArray speeds = companion[QStringLiteral("speeds")].toArray();
    // The cast matches Qt's signed sizes to the unsigned size of the table.
    ASSERT_EQ(speeds.size(), static_cast<qsizetype>(kReplaySpeeds.size()));
    // Compared exactly, so the JSON must carry enough digits to read back as the same double.
    for (std::size_t i = 0; i < kReplaySpeeds.size(); ++i)
        EXPECT_EQ(speeds[static_cast<qsizetype>(i)].toDouble(), kReplaySpeeds[i]);
    EXPECT_EQ(companion[QStringLiteral("defaultSpeed")].toDouble(), kDefaultReplaySpeed);
    EXPECT_EQ(companion[QStringLiteral("sliderSteps")].toInt(), CompanionModel::kSliderSteps);
}

}  // namespace
}  // namespace pendulum
