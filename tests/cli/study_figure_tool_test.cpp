// The study commands' figures as a user writes them for a paper: the same
// picture as PNG, SVG and PDF, markers that show at any density, theta in
// multiples of pi, lettering as in print, a PDF that names itself, and files
// written as safely as every other output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <csignal>
#include <signal.h>
#include <vector>

#include "tests/cli/tool_runner.h"

namespace pendulum {
namespace {

// Short runs of the classic regime, four section points among them.
const QStringList kFourPoints =
    QStringLiteral("section --drive-frequency 0.6666666666666667 --force-amplitude 1.47 --skip-periods 150 --periods 4")
        .split(' ');
const QStringList kShortSweep =
    QStringLiteral("sweep --drive-frequency 0.6666666666666667 --sweep force-amplitude=1.4:1.5:0.05 --skip-periods 1 "
                   "--periods 2")
        .split(' ');
const QStringList kShortLyapunov =
    QStringLiteral("lyapunov --drive-frequency 0.6666666666666667 --skip-periods 10 --periods 40").split(' ');

// What an SVG file holds for a reader: its root's view box, its title and
// every text drawn, in order. A text that changes script (Greek letters in
// Latin words) comes in one piece per script.
struct SvgContent {
    QString viewBox;
    QString title;
    QStringList texts;
    bool valid = false;

    bool Shows(const QString& text) const { return texts.join(QString()).contains(text); }
};

SvgContent ReadSvg(const QByteArray& bytes)
{
    SvgContent content;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("svg"))
            content.viewBox = reader.attributes().value("viewBox").toString();
        else if (reader.name() == QLatin1String("title"))
            content.title = reader.readElementText();
        else if (reader.name() == QLatin1String("text"))
            content.texts << reader.readElementText();
    }
    content.valid = !reader.hasError() && !content.viewBox.isEmpty();
    return content;
}

// Pixels of the points' blue: black lettering and the white ground are grey.
int CountInk(const QImage& image, int fromColumn = 0, int toColumn = -1, std::vector<bool>* columns = nullptr)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromColumn; x < (toColumn < 0 ? image.width() : toColumn); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qBlue(pixel) > qRed(pixel) + 60) {
                ++count;
                if (columns)
                    (*columns)[static_cast<std::size_t>(x)] = true;
            }
        }
    }
    return count;
}

class StudyFigures : public testing::Test {
protected:
    QTemporaryDir dir;

    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QByteArray Read(const char* name) const
    {
        QFile file(File(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Everything in the folder, hidden temporary files included.
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

TEST_F(StudyFigures, PngSvgAndPdfAreWrittenAtTheSizeAsked)
{
    const ToolResult result = RunTool(QStringList(kFourPoints) << "--size"
                                                               << "1000x700"
                                                               << "--png" << File("f.png") << "--svg" << File("f.svg")
                                                               << "--pdf" << File("f.pdf"));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(Entries(), QStringList({"f.pdf", "f.png", "f.svg"}));

    const QImage png(File("f.png"));
    EXPECT_EQ(png.size(), QSize(1000, 700));

    const SvgContent svg = ReadSvg(Read("f.svg"));
    ASSERT_TRUE(svg.valid);
    EXPECT_EQ(svg.viewBox, "0 0 1000 700");
    // The title line is drawn as text, and names the figure.
    EXPECT_FALSE(svg.title.isEmpty());
    EXPECT_TRUE(svg.texts.contains(svg.title)) << svg.texts.join('|').toStdString();
    EXPECT_TRUE(svg.Shows("θ (rad)")) << svg.texts.join('|').toStdString();

    const QByteArray pdf = Read("f.pdf");
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") +
                  pdf.count("/Type /Page "),
              1);
    // 1000 x 700 pixels at 96 per inch are 750 x 525 points.
    const QRegularExpressionMatch box =
        QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])").match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), 750, 0.5);
    EXPECT_NEAR(box.captured(2).toDouble(), 525, 0.5);
}

TEST_F(StudyFigures, WithoutSizeThePngKeepsItsDefault)
{
    const ToolResult result = RunTool(QStringList(kShortSweep) << "--png" << File("f.png"));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(QImage(File("f.png")).size(), QSize(900, 650));
}

TEST_F(StudyFigures, AFewPointsAreDotsNotSinglePixels)
{
    const ToolResult result = RunTool(QStringList(kFourPoints) << "--png" << File("f.png"));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // A dot of radius 3 covers about 28 pixels; even four points on top of
    // each other show as more than a pixel each.
    EXPECT_GE(CountInk(QImage(File("f.png"))), 20);
}

TEST_F(StudyFigures, OnlyAThetaAxisHasTicksAtMultiplesOfPi)
{
    const struct {
        QStringList command;
        bool atPi;
    } cases[] = {{kFourPoints, true}, {kShortSweep, false}, {kShortLyapunov, false}};
    for (const auto& [command, atPi] : cases) {
        const ToolResult result = RunTool(QStringList(command) << "--svg" << File("f.svg"));
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const SvgContent svg = ReadSvg(Read("f.svg"));
        ASSERT_TRUE(svg.valid);
        const QString texts = '|' + svg.texts.join('|') + '|';
        if (atPi)
            EXPECT_TRUE(texts.contains("|−π|−π/2|0|π/2|π|")) << texts.toStdString();
        else
            EXPECT_FALSE(texts.contains(QStringLiteral("π"))) << texts.toStdString();
    }
}

TEST_F(StudyFigures, LyapunovDrawsAConnectedLineEndingInItsValue)
{
    const ToolResult result =
        RunTool(QStringList(kShortLyapunov) << "--png" << File("f.png") << "--svg" << File("f.svg"));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();

    const QImage png(File("f.png"));
    std::vector<bool> inked(static_cast<std::size_t>(png.width()), false);
    ASSERT_GT(CountInk(png, 0, -1, &inked), 0);
    // Forty estimates over some 800 columns: as dots they would leave gaps.
    // Only over the first periods, before the estimate settles, may the line
    // leave the box.
    const auto first = std::find(inked.begin(), inked.end(), true);
    const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
    EXPECT_GT(last - first, png.width() / 2);
    const auto settled = last - png.width() / 2;
    EXPECT_EQ(std::find(settled, last, false), last)
        << "gap at column " << (std::find(settled, last, false) - inked.begin());

    const double largest = result.Summary()["largest"].toDouble();
    const SvgContent svg = ReadSvg(Read("f.svg"));
    EXPECT_TRUE(svg.texts.contains(QString::number(largest, 'g', 4).replace('-', QChar(0x2212))))
        << svg.texts.join('|').toStdString();
}

TEST_F(StudyFigures, LabelsSayThetaAndOmegaAndMinusAsPrintDoes)
{
    const struct {
        QStringList command;
        QStringList labels;
    } cases[] = {
        {kFourPoints, {"θ (rad)", "ω (rad per unit of time)"}},
        {QStringLiteral("sweep --sweep start-omega=-1:1:0.5 --skip-periods 1 --periods 2").split(' '),
         {"starting value of ω", "ω at the section (rad per unit of time)"}},
        // negative ticks on both axes, and in the legend's coordinates
        {QStringLiteral("basin --force-amplitude 1.35 --x start-theta=-3.14159:3.14159:3 --y start-omega=-3:3:3 "
                        "--skip-periods 5 --periods 5")
             .split(' '),
         {"starting value of θ", "starting value of ω"}},
    };
    for (const auto& [command, labels] : cases) {
        const ToolResult result = RunTool(QStringList(command) << "--svg" << File("f.svg"));
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const SvgContent svg = ReadSvg(Read("f.svg"));
        ASSERT_TRUE(svg.valid);
        for (const QString& label : labels)
            EXPECT_TRUE(svg.Shows(label)) << label.toStdString() << " in " << svg.texts.join('|').toStdString();
        EXPECT_TRUE(svg.texts.join('|').contains(QChar(0x2212))) << svg.texts.join('|').toStdString();
        // The title is the run's description, as the CSV's header holds it.
        for (const QString& text : svg.texts) {
            if (text != svg.title) {
                EXPECT_FALSE(text.contains("theta") || text.contains("omega")) << text.toStdString();
                EXPECT_FALSE(text.contains('-')) << text.toStdString();
            }
        }
    }
}

// A text of a PDF's document information, UTF-16 with its byte order mark
// and with the three escapes of a literal string.
QString PdfInformation(const QByteArray& pdf, const char* key)
{
    const QByteArray opening = QByteArray("/") + key + " (";
    qsizetype at = pdf.indexOf(opening);
    if (at < 0)
        return QStringLiteral("<missing>");
    QByteArray bytes;
    for (at += opening.size(); at < pdf.size() && pdf[at] != ')'; ++at) {
        if (pdf[at] == '\\')
            ++at;
        bytes += pdf[at];
    }
    if (!bytes.startsWith("\xfe\xff") || bytes.size() % 2 != 0)
        return QStringLiteral("<not UTF-16>");
    QString text;
    for (qsizetype i = 2; i < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                            static_cast<unsigned char>(bytes[i + 1])));
    return text;
}

TEST_F(StudyFigures, APdfNamesItsTitleAndItsCreator)
{
    const ToolResult result = RunTool(QStringList(kFourPoints) << "--svg" << File("f.svg") << "--pdf" << File("f.pdf"));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QString title = ReadSvg(Read("f.svg")).title;
    ASSERT_TRUE(title.startsWith("A = ")) << title.toStdString();
    const QByteArray pdf = Read("f.pdf");
    EXPECT_EQ(PdfInformation(pdf, "Title"), title);
    EXPECT_EQ(PdfInformation(pdf, "Creator"), "pendulum-plot");
    // The same in UTF-8, for the tools that read a file's text.
    EXPECT_TRUE(pdf.contains("<rdf:li xml:lang=\"x-default\">" + title.toUtf8() + "</rdf:li>"));
    EXPECT_TRUE(pdf.contains("<xmp:CreatorTool>pendulum-plot</xmp:CreatorTool>"));
}

TEST_F(StudyFigures, BadSizesAndFigureOptionsOfAPlainRunAreUsageErrors)
{
    const QString png = File("f.png");
    const QString svg = File("f.svg");
    const QStringList cases[] = {
        {"section", "--size", "10x10", "--png", png},
        {"section", "--size", "1000", "--png", png},
        {"lyapunov", "--size=widexhigh", "--svg", svg},
        {"sweep", "--sweep", "force-amplitude=1:2:1", "--size", "1000x9000"},
        {"section", "--size"},
        // a plain run draws the window's plotting area, one size, one format
        {"--svg", svg},
        {"--pdf", File("f.pdf")},
        {"--size", "900x650", "--png", png},
        {"section", "--png", png, "--svg", png},
    };
    for (const QStringList& arguments : cases) {
        const ToolResult result = RunTool(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.standardOutput.isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.standardError.contains("--size") || result.standardError.contains("--svg") ||
                    result.standardError.contains("--pdf") || result.standardError.contains("same file"))
            << result.standardError.toStdString();
        EXPECT_EQ(Entries(), QStringList()) << arguments.join(' ').toStdString();
    }
}

TEST_F(StudyFigures, AnUnwritableFigureFailsBeforeTheRunAndLeavesNothing)
{
    const struct {
        const char* option;
        const char* path;
        const char* reason;
    } cases[] = {
        {"--svg", "missing/f.svg", "No such file or directory"},
        {"--pdf", "missing/f.pdf", "No such file or directory"},
        {"--svg", "", "Is a directory"},
    };
    for (const auto& [option, path, reason] : cases) {
        const QString target = QLatin1String(path).isEmpty() ? dir.path() : File(path);
        const ToolResult result =
            RunTool(QStringList(kFourPoints) << "--png" << File("f.png") << QLatin1String(option) << target);
        EXPECT_EQ(result.exitCode, 3) << option << " " << path;
        EXPECT_TRUE(result.standardError.contains(target.toUtf8())) << result.standardError.toStdString();
        EXPECT_TRUE(result.standardError.contains(reason)) << result.standardError.toStdString();
        // Nothing ran: no summary, and not even the PNG that could be written.
        EXPECT_TRUE(result.standardOutput.isEmpty());
        EXPECT_EQ(Entries(), QStringList());
    }
}

TEST_F(StudyFigures, AFigureThatCannotBeStoredFailsAloneWithTheReason)
{
    const ToolResult result = RunTool(QStringList(kFourPoints) << "--svg" << File("f.svg") << "--pdf"
                                                               << "/dev/full");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.standardError.contains("PDF file '/dev/full'")) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains("No space left on device")) << result.standardError.toStdString();
    EXPECT_TRUE(ReadSvg(Read("f.svg")).valid);
}

TEST_F(StudyFigures, AnInterruptedRunLeavesTheOldFiguresAndNoPartialOne)
{
    for (const char* name : {"f.svg", "f.pdf"}) {
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QProcess process;
    StartTool(process, QStringList{"section", "--periods", "5000000", "--svg", File("f.svg"), "--pdf", File("f.pdf")});
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(700);
    ASSERT_EQ(process.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Read("f.svg"), "old");
    EXPECT_EQ(Read("f.pdf"), "old");
    EXPECT_EQ(Entries(), QStringList({"f.pdf", "f.svg"}));
}

}  // namespace
}  // namespace pendulum
