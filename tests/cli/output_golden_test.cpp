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

struct Output {
    const char* file;  // in the run's folder; "-" for standard output
    const char* sha256;
};

struct GoldenCase {
    const char* name;
    std::vector<const char*> arguments;  // "@" stands for the run's folder
    std::vector<Output> outputs;
    std::vector<const char*> before = {};  // a run that makes an input first
};

QByteArray Normalized(const QByteArray& bytes, const QString& file)
{
    if (file == "-")  // the JSON line, without its time
        return QString::fromUtf8(bytes).remove(QRegularExpression(QStringLiteral(",\"seconds\":[0-9.]+"))).toUtf8();
    if (file.endsWith(".pdf"))
        return QString::fromLatin1(bytes)
            .replace(QRegularExpression(QStringLiteral("/CreationDate \\(D:[^)]*\\)")), "/CreationDate ()")
            .toLatin1();
    return bytes;
}

class GoldenOutputTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenOutputTest, BytesAsStored)
{
    const GoldenCase& golden = GetParam();
    const QTemporaryDir folder;
    const auto withFolder = [&folder](const std::vector<const char*>& given) {
        QStringList arguments;
        for (const char* argument : given)
            arguments << QString::fromUtf8(argument).replace('@', folder.path());
        return arguments;
    };
    if (!golden.before.empty()) {
        ASSERT_EQ(RunTool(withFolder(golden.before)).exitCode, 0);
    }
    const ToolResult result = RunTool(withFolder(golden.arguments));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    for (const Output& output : golden.outputs) {
        QByteArray bytes;
        if (QString(output.file) == "-") {
            bytes = result.standardOutput;
        } else {
            QFile file(folder.path() + "/" + output.file);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << output.file;
            bytes = file.readAll();
        }
        const QByteArray hash =
            QCryptographicHash::hash(Normalized(bytes, output.file), QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(hash.toStdString(), output.sha256) << golden.name << ": " << output.file;
    }
}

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
                    {"section.csv", "40a213c8e866d6169f2594c91e55f77ad2b17006b5b64bda0c4cd9449eb41a9b"},
                    {"section.png", "0b10f8eefd1d04446ce664777b020a95f45f80d2baa9ad84aafe9a7dd2db8bcf"},
                    {"section.svg", "e7f9459a2bfa84ba200256ba94eceae0980e9aa58392227a217d4399cf202352"},
                    {"section.pdf", "b63f8fd38f79833e963ad961e8d2ccfaae4dad1368957aa944c0715ca0423f47"}}},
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
                    {"sweep.csv", "a95da07a5e8773173e56eb8e8088b9a6faeb5e6252ac2b98153fa84a941cd7fd"},
                    {"sweep.png", "aa45d2587e84111b6d6691ed2378d266b750c9601ea5b80e13e1ab19caf9c816"},
                    {"sweep.svg", "740bb26a183dc3ecaee069860a622de4ac51f5b3dc1f62f9850faa47e83b86df"},
                    {"sweep.pdf", "87816f0e9e87e2a52d204a4d845aabadeef7cb8bb1603e02d426b1c2827160ac"}}},
        GoldenCase{"SweepContinuedAdaptive",
                   {"sweep", "--sweep", "force-amplitude=1.05:1.1:0.01", "--continue", "up", "--integrator", "adaptive",
                    "--skip-periods", "20", "--periods", "20", "--csv", "@/continued.csv"},
                   {{"-", "975e6f29edfef582f1725450acfe79ea38821de0b0061ed1b442c692abc6dc40"},
                    {"continued.csv", "9a14a99986c359a1249510e7816f12f5a3509fed1e5314fe8a33ed9239c8466c"}}},
        GoldenCase{"Lyapunov",
                   {"lyapunov", "--periods", "300", "--csv", "@/lyapunov.csv", "--png", "@/lyapunov.png", "--svg",
                    "@/lyapunov.svg", "--pdf", "@/lyapunov.pdf", "--size", "640x480"},
                   {{"-", "90b3f143a47caf56801b29d47e7583b4ad6869212df36c310eb30a13bd930e83"},
                    {"lyapunov.csv", "c39c1d4c31ca9ca08752d99d33073e7fd12ca8434e755494446810b08e796a98"},
                    {"lyapunov.png", "a6484bcb8f205225cfa6dda333f2672d4d1aa442a7c462c8f40d547b9f7b8d72"},
                    {"lyapunov.svg", "5614f285efe9bdcada49dfd722ed5fe0938993b69a2d1cec5b9491fb8fe61de5"},
                    {"lyapunov.pdf", "fab4546399a363911e38d674523fbc41efb7a0efa471140343a1f1ef24f38d5c"}}},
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
                    {"map.csv", "08ba16118a96525367832d781f0a8ec9ea9000805435640b4ec161ea8eac0d5b"},
                    {"map.png", "67824a83f67a216a63f0ad08782652b485aef6519e7c885e2bfc85c6b153ece7"},
                    {"map.svg", "88eb1e61d0bdc8ba0969c1396411348eae9e0aac89ea084e0796edd3db1d18cc"},
                    {"map.pdf", "848419e70591aa03a64d55655ec6fa3488dbfbcb381a3cdd1831c8e65745a2e5"}}},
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
                    {"basin.csv", "1279467700a5df9a82b6ae28bf4d36f899f02721b6432fff01af72698071f03b"},
                    {"basin.png", "55ea0e653a35aa7517b0e9d6516ff0b600be8edaed7f9bf6c87816392da14b5d"},
                    {"basin.svg", "b163804bcaa613fb45c886fa41938efc9bb9876dfa8ed43941e7baa4866c3590"},
                    {"basin.pdf", "d6fb452b479b3e618faff30cb87ff0b734a5416c4bd81f6eb9b1a79f46b4b703"}}},
        GoldenCase{"Render",
                   {"render", "@/map.csv", "--png", "@/rendered.png", "--svg", "@/rendered.svg", "--pdf",
                    "@/rendered.pdf", "--size", "640x480"},
                   {{"-", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                    {"rendered.png", "67824a83f67a216a63f0ad08782652b485aef6519e7c885e2bfc85c6b153ece7"},
                    {"rendered.svg", "88eb1e61d0bdc8ba0969c1396411348eae9e0aac89ea084e0796edd3db1d18cc"},
                    {"rendered.pdf", "848419e70591aa03a64d55655ec6fa3488dbfbcb381a3cdd1831c8e65745a2e5"}},
                   {"map", "--x", "force-amplitude=1.0:1.5:6", "--y", "drive-frequency=0.5:0.8:5", "--skip-periods",
                    "20", "--periods", "20", "--lyapunov", "50", "--jobs", "2", "--csv", "@/map.csv"}}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pendulum
