// The outputs of every command, byte for byte, on a fixed set of small runs:
// a change of structure must not change a single byte of a CSV, a JSON line,
// a PNG, an SVG or a PDF. Each output's SHA-256 is held here; the JSON line's
// "seconds" and the PDF's creation date, which differ from run to run, are
// left out of the hash. A change of an output that is meant is a change of
// its hash here, in the same commit, with the reason.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tests/cli/tool_runner.h"

namespace pendulum {
namespace {

// The file name picks how the bytes are read and cleaned before hashing, so the name is more than
// a label: "-" takes the captured standard output, and a name ending in ".pdf" has its date
// blanked.
struct Output {
    const char* file;  // in the run's folder; "-" for standard output
    // Lower-case hex, since it is compared as text with what toHex() gives. It is the hash of the
    // bytes after Normalized(), so hashing a PDF or the raw standard output with an outside tool
    // gives another value.
    const char* sha256;
};

// The strings are plain pointers to literals, which live as long as the program, so gtest may copy
// the cases freely. A pointer into a temporary string would dangle by the time the test runs.
struct GoldenCase {
    const char* name;
    // Every "@" in an argument is replaced, wherever it stands: "@/run.png" becomes the folder's
    // path followed by "/run.png". An argument can therefore not carry an "@" of its own.
    std::vector<const char*> arguments;  // "@" stands for the run's folder
    // Just the outputs listed here are compared; a further file that a run writes goes unnoticed
    // until it gets an entry.
    std::vector<Output> outputs;
    // Runs in the same folder as the main run, so a file it writes as "@/map.csv" can be read back
    // under that name. Its exit code is checked, its outputs are not. Left empty, no such run
    // takes place.
    std::vector<const char*> before = {};  // a run that makes an input first
};

// Takes out what differs between two equal runs, and nothing more, so that the hash still notices
// every other byte. A new output with a time or a date in it needs its own branch here.
QByteArray Normalized(const QByteArray& bytes, const QString& file)
{
    // The comma before the key belongs to the pattern, so the rest stays well formed:
    // {"a":1,"seconds":0.25} becomes {"a":1}. The key must therefore follow another one in the
    // line.
    if (file == "-")  // the JSON line, without its time
        return QString::fromUtf8(bytes).remove(QRegularExpression(QStringLiteral(",\"seconds\":[0-9.]+"))).toUtf8();
    // A PDF holds binary streams. Latin-1 maps each byte to one character and back, so they
    // survive the trip through QString, where UTF-8 would replace invalid sequences. The key
    // stays, with an empty date. The shorter text shifts later offsets, which does no harm as the
    // result is hashed and never opened as a PDF.
    if (file.endsWith(".pdf"))
        return QString::fromLatin1(bytes)
            .replace(QRegularExpression(QStringLiteral("/CreationDate \\(D:[^)]*\\)")), "/CreationDate ()")
            .toLatin1();
    // CSV, PNG and SVG files are hashed exactly as written, so any run-dependent text in them
    // would fail the test.
    return bytes;
}

// Holds no state of its own: what a case needs comes from its parameter and from a folder made
// inside the test.
class GoldenOutputTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenOutputTest, BytesAsStored)
{
    const GoldenCase& golden = GetParam();
    // Each case gets a fresh folder, deleted with its files when the test ends, also after a
    // failed ASSERT. Files of one case can thus not stand in for missing ones of another.
    const QTemporaryDir folder;
    // Shared by the preparing run and the main run, so that "@" means the same folder in both.
    const auto withFolder = [&folder](const std::vector<const char*>& given) {
        QStringList arguments;
        for (const char* argument : given)
            arguments << QString::fromUtf8(argument).replace('@', folder.path());
        return arguments;
    };
    // An ASSERT, because without its input the main run would fail for a reason that hides the
    // real one.
    if (!golden.before.empty()) {
        ASSERT_EQ(RunTool(withFolder(golden.before)).exitCode, 0);
    }
    const ToolResult result = RunTool(withFolder(golden.arguments));
    // The exit code comes before the hashes: after a failed run they would only add noise, while
    // the standard error printed here tells what went wrong.
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    for (const Output& output : golden.outputs) {
        QByteArray bytes;
        // The name is wrapped in a QString so that the text is compared; == on two char pointers
        // would compare addresses.
        if (QString(output.file) == "-") {
            bytes = result.standardOutput;
        } else {
            QFile file(folder.path() + "/" + output.file);
            // A missing file ends the whole case, so the outputs listed after it are not compared
            // in that run.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << output.file;
            bytes = file.readAll();
        }
        const QByteArray hash =
            QCryptographicHash::hash(Normalized(bytes, output.file), QCryptographicHash::Sha256).toHex();
        // An EXPECT, so one run reports all the outputs that differ. The message shows the new
        // hash beside the stored one, which is the value to store when the change is meant.
        EXPECT_EQ(hash.toStdString(), output.sha256) << golden.name << ": " << output.file;
    }
}

// The last argument names each test after its case, as in
// Commands/GoldenOutputTest.BytesAsStored/PlainRun, so the names must be unique and free of spaces
// and dashes. Render first makes map.csv with the settings of Map, then draws from that file. Its
// PNG, SVG and PDF hashes equal those of Map: a map drawn from its CSV must match the one drawn
// directly. A meant change to the map's figures therefore changes both cases.
INSTANTIATE_TEST_SUITE_P(
    Commands, GoldenOutputTest,
    testing::Values(
        GoldenCase{"PlainRun",
                   {"--png", "@/run.png", "--csv", "@/run.csv"},
                   {{"-", "bdb35447952f139074b543f08abab3d1c4f3d9cbbb0f50ebab06e26c13e15196"},
                    {"run.png", "fd794fe9a45180ab9b113b4ff195a96867626c1b870f425fc92d8477f44c9fa1"},
                    {"run.csv", "a9d30fddb2cd2deba909edc14840b525cf4eb8a4262ae09740e1e61d992a3838"}}},
        GoldenCase{"PlainRunCommaTexts",
                   {"--decimal-separator", ",", "--drive-frequency", "0,6666666", "--quality-factor", "2,00",
                    "--force-amplitude", "1,48", "--step-count", "300000", "--omitted-steps", "0", "--png",
                    "@/comma.png", "--csv", "@/comma.csv"},
                   {{"-", "a3627fa2d5552381e3382298c2786efd715e3e32f7a9febc41712ae982c67a04"},
                    {"comma.png", "a570d76da415f5ec9c2fbb95764971499237fb93686e4df7eafd1262041a8f65"},
                    {"comma.csv", "268b24641997dd105c12ba5b6dc949afaba1f2fa9a7b3cfdb5bfeadbe1642a66"}}},
        GoldenCase{"Section",
                   {"section", "--periods", "100", "--skip-periods", "20", "--csv", "@/section.csv", "--png",
                    "@/section.png", "--svg", "@/section.svg", "--pdf", "@/section.pdf", "--size", "640x480"},
                   {{"-", "fc9b0e46e364d07d2d25793ecea9bdf37c393cbf723fc36e3dc8d67f583f3d06"},
                    {"section.csv", "0ff4665bfc087568640acdf588d651e522780f7d38077d0d052c9e1c29f8a09d"},
                    {"section.png", "c9314c486a8c6260dd8a23deb8b78afb55569c9b12b4fdc85510e24f9cc48c99"},
                    {"section.svg", "24cd78daae4b36c56000a6aa5ffc0ac52d1ae0ffa6cf89f1284ada76b67b2e81"},
                    {"section.pdf", "3562437513b99e770749947ce78040d7a6ccfd7a8f4623f79b1065701e487a02"}}},
        GoldenCase{
            "SectionExact",
            {"section", "--integrator", "exact", "--periods", "4", "--skip-periods", "1", "--csv", "@/exact.csv"},
            {{"-", "261454130eaaefc97a059ad2c33bce149caa2d9558df42ad4a7cff5d97e3edb1"},
             {"exact.csv", "155116e478bed242cdf94738b3b693dbdc5dc858820ad1a8ea15cb4acbb627ee"}}},
        GoldenCase{"Sweep",
                   {"sweep", "--sweep", "force-amplitude=1.0:1.5:0.05", "--skip-periods", "30", "--periods", "30",
                    "--jobs", "2", "--csv", "@/sweep.csv", "--png", "@/sweep.png", "--svg", "@/sweep.svg", "--pdf",
                    "@/sweep.pdf", "--size", "640x480"},
                   {{"-", "81558cd43655527b3be5817b9e34953593da0288156c53b0c74938fccb284049"},
                    {"sweep.csv", "980411ad737746effef38f14fd2b028b1111c415fc2cd82781b2384593fb4042"},
                    {"sweep.png", "751428842c6e565d19f483cf47784caef7b5640006e95523d157e228fb0d821f"},
                    {"sweep.svg", "b96beef63ae61613c5f7d188b06c13d1f4a795651a005b213aa64df7334874a5"},
                    {"sweep.pdf", "cccbf859a2c916f3bb0cd1551be6ecb78783d41dde2410509e8735bac3c93794"}}},
        GoldenCase{"SweepContinuedAdaptive",
                   {"sweep", "--sweep", "force-amplitude=1.05:1.1:0.01", "--continue", "up", "--integrator", "adaptive",
                    "--skip-periods", "20", "--periods", "20", "--csv", "@/continued.csv"},
                   {{"-", "975e6f29edfef582f1725450acfe79ea38821de0b0061ed1b442c692abc6dc40"},
                    {"continued.csv", "69055a0d3b9c807185acaaeb88ec9bbe91c7eac9c71e36ce7f1e891af52ecdfe"}}},
        GoldenCase{"Lyapunov",
                   {"lyapunov", "--periods", "300", "--csv", "@/lyapunov.csv", "--png", "@/lyapunov.png", "--svg",
                    "@/lyapunov.svg", "--pdf", "@/lyapunov.pdf", "--size", "640x480"},
                   {{"-", "bacbfcaf934239ba0f2d39dd863f20b8b66d159a55231f4245a58d3b512499c1"},
                    {"lyapunov.csv", "38a5008e04805e0de69dacf04b9e9b42dc7924469e4da044ae324cc3eafe4133"},
                    {"lyapunov.png", "4ff4c55cf7e201c86b89158a96934c9b640fbe19f3ceff4340ee75e07caa8f5d"},
                    {"lyapunov.svg", "0f0595e3d41adc278eab793d32c31917bd6335246207f298bb5ef7b4b9b93965"},
                    {"lyapunov.pdf", "7c6ee1e078a2619c61703c590b9d7cad051d97e7975a05cd03f28d173662c1b9"}}},
        GoldenCase{"Map",
                   {"map",
                    "--x",
                    "force-amplitude=1.0:1.5:6",
                    "--y",
                    "drive-frequency=0.5:0.8:5",
                    "--skip-periods",
                    "20",
                    "--periods",
                    "20",
                    "--lyapunov",
                    "50",
                    "--jobs",
                    "2",
                    "--csv",
                    "@/map.csv",
                    "--png",
                    "@/map.png",
                    "--svg",
                    "@/map.svg",
                    "--pdf",
                    "@/map.pdf",
                    "--size",
                    "640x480"},
                   {{"-", "daf03a8c16cbc0c248dd74f9fe05a9bab83533fd0f388eef8f61f7658c6ced63"},
                    {"map.csv", "f13f46fb4a3b9f9e20399aed5d276aab7715db0b358b54ac97871dc07fd17772"},
                    {"map.png", "64ef11a3ea64e2fbdf1ce4322d1ad09e109560e82a2183cf415f5255f31290d6"},
                    {"map.svg", "eee3da01dc1b7f7fa1afbf63086d8a624bda992cc3d6d1fb791adb496b98f48a"},
                    {"map.pdf", "42c588af9fb88dfed2d4e67b01ee46c425271888713f76d22471612852010a7a"}}},
        GoldenCase{"Basin",
                   {"basin",
                    "--force-amplitude",
                    "1.35",
                    "--x",
                    "start-theta=-3.14159:3.14159:6",
                    "--y",
                    "start-omega=-3:3:5",
                    "--skip-periods",
                    "20",
                    "--periods",
                    "10",
                    "--jobs",
                    "2",
                    "--csv",
                    "@/basin.csv",
                    "--png",
                    "@/basin.png",
                    "--svg",
                    "@/basin.svg",
                    "--pdf",
                    "@/basin.pdf",
                    "--size",
                    "640x480"},
                   {{"-", "432943a3a290b21ae7b6f203535e1d81f59a146153c84305f38e6e3561e58569"},
                    {"basin.csv", "07b837bc0daed37caad9c91cc870e1c6dcf7341511515b40a279194b74c9fe31"},
                    {"basin.png", "55ea0e653a35aa7517b0e9d6516ff0b600be8edaed7f9bf6c87816392da14b5d"},
                    {"basin.svg", "b163804bcaa613fb45c886fa41938efc9bb9876dfa8ed43941e7baa4866c3590"},
                    {"basin.pdf", "d6fb452b479b3e618faff30cb87ff0b734a5416c4bd81f6eb9b1a79f46b4b703"}}},
        GoldenCase{"Render",
                   {"render", "@/map.csv", "--png", "@/rendered.png", "--svg", "@/rendered.svg", "--pdf",
                    "@/rendered.pdf", "--size", "640x480"},
                   {{"-", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                    {"rendered.png", "64ef11a3ea64e2fbdf1ce4322d1ad09e109560e82a2183cf415f5255f31290d6"},
                    {"rendered.svg", "eee3da01dc1b7f7fa1afbf63086d8a624bda992cc3d6d1fb791adb496b98f48a"},
                    {"rendered.pdf", "42c588af9fb88dfed2d4e67b01ee46c425271888713f76d22471612852010a7a"}},
                   {"map", "--x", "force-amplitude=1.0:1.5:6", "--y", "drive-frequency=0.5:0.8:5", "--skip-periods",
                    "20", "--periods", "20", "--lyapunov", "50", "--jobs", "2", "--csv", "@/map.csv"}}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pendulum
