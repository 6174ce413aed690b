/*
 * Writes a grid of runs as CSV and reads such a CSV back into a picture. The header carries the
 * two axes in the form of command-line options, and each row carries one cell as nine numbers. The
 * reader takes the input line by line, headers first, and hands each checked row straight to a
 * GridPicture, so the rows are never held together in memory. From the axes it works out which
 * cell and which coordinates the next row must have, so rows have to be complete and in grid
 * order. Writer and reader share the column order and the line prefixes, and have to change
 * together.
 */
#include "pendulum/cli/grid_figure.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "pendulum/cli/command_line.h"
#include "pendulum/cli/terminal_text.h"
#include "pendulum/run/csv_rows.h"
#include "pendulum/sim/text_conversion.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

// Turns the exception for text that is no number into an empty result, so that the callers can
// refuse the line with its number. Exceptions of other types pass through.
std::optional<double> ReadNumber(std::string_view text)
{
    try {
        return StoreDouble(TextToReal(text, "."));
    } catch (const RunError&) {
        return std::nullopt;
    }
}

// NaN fails the comparisons and is refused. Callers rely on the bounds before they cast to int, as
// a cast of a double outside the range of int is undefined.
bool IsWhole(double value, double lowest, double highest)
{
    return value >= lowest && value <= highest && value == std::floor(value);
}

// A title as a file gives it, fit for every format: its control characters
// shown as escapes (a title is one line, and XML takes none of them) and the
// two characters that are no characters (U+FFFE, U+FFFF) replaced.
QString TitleOf(std::string_view text)
{
    const std::string shown = TerminalSafeText(text);
    QString title = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    for (QChar& c : title) {
        // Tests UTF-16 units, not whole characters: the halves of a surrogate pair lie below
        // 0xE000, so pairs stay as they are.
        if (c.unicode() >= 0xFFFE)
            c = QChar::ReplacementCharacter;
    }
    return title;
}

// The grid a "# map --x ..." or "# basin --x ..." line gives.
bool ReadGridLine(std::string_view line, GridKind& kind, GridAxis& x, GridAxis& y, std::string& error)
{
    // The caller has already matched "# map --x " or "# basin --x ", so what is not a map is a
    // basin and the search for "--x " below succeeds.
    kind = line.starts_with("# map") ? GridKind::Map : GridKind::Basin;
    const std::size_t xAt = line.find("--x ") + 4;
    // In "# map --x a=0:1:3 --y b=0:2:5" the x text starts at 10 and this finds 17, so x gets the
    // 7 characters "a=0:1:3" and y the text from 17 + 5 = 22 on.
    const std::size_t yAt = line.find(" --y ");
    if (yAt == std::string_view::npos)
        return false;
    for (const auto& [spec, axis] : {std::pair{line.substr(xAt, yAt - xAt), &x}, std::pair{line.substr(yAt + 5), &y}}) {
        const std::size_t equals = spec.find('=');
        // The name before the equals sign is looked up as the option it would be on the command
        // line, with the dashes put back. Without an equals sign there is no field, and error
        // stays as it was.
        const std::optional<int> field = equals == std::string_view::npos
                                             ? std::nullopt
                                             : FieldOptionIndex("--" + std::string(spec.substr(0, equals)));
        std::optional<GridAxis> parsed;
        if (field)
            parsed = ParseGridAxis(*field, spec.substr(equals + 1), error);
        if (!parsed)
            return false;
        *axis = *parsed;
    }
    return true;
}

// A row's nine numbers, as AppendGridRow writes them.
bool ReadRow(std::string_view line, double (&numbers)[9])
{
    std::size_t count = 0;
    std::string_view rest = line;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // For the last field comma is npos, and substr then takes the whole rest.
        const std::optional<double> number = ReadNumber(rest.substr(0, comma));
        // The count is tested before the store below, so a tenth number is refused instead of
        // being written past the array. A comma after the ninth number ends here too.
        if (!number || count == 9)
            return false;
        numbers[count++] = *number;
        if (comma == std::string_view::npos)
            return count == 9;
        rest = rest.substr(comma + 1);
    }
}

// What a cell of the grid can hold: a period the detection gives, a whole
// winding, theta folded into [-pi, pi], finite numbers.
bool IsCell(const double (&numbers)[9])
{
    // Indexes follow the columns: 4 cycle, 5 winding, 6 theta, 7 omega, 8 lyapunov. The first two
    // are cast to int later, which needs these bounds; a theta that is NaN fails its comparison.
    return IsWhole(numbers[4], kFailedCell, kMaxDetectedPeriod) &&
           IsWhole(numbers[5], std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) &&
           std::fabs(numbers[6]) <= std::numbers::pi && std::isfinite(numbers[7]) && std::isfinite(numbers[8]);
}

}  // namespace

// The integrator line has to bring its own line end, as Grid passes it, and the title must be a
// single line, since a break in it would start a line the reader takes for something else.
std::string GridHeader(GridKind kind, const GridAxis& x, const GridAxis& y, const std::string& integratorLine,
                       const QString& title)
{
    return std::string(kind == GridKind::Map ? "# map" : "# basin") + " --x " + x.Spec() + " --y " + y.Spec() + "\n" +
           integratorLine + "# title: " + title.toStdString() + "\n" + "iy,ix,x,y,cycle,winding,theta,omega,lyapunov\n";
}

void AppendGridRow(std::string& csv, const GridCell& cell)
{
    // The reader compares x and y for exact equality with the values it computes from the axes, so
    // the numbers have to be written with enough digits to come back unchanged.
    AppendCsvRow(csv, cell.iy,
                 {static_cast<double>(cell.ix), cell.x, cell.y, static_cast<double>(cell.outcome.cycle),
                  static_cast<double>(cell.outcome.winding), cell.outcome.theta, cell.outcome.omega, cell.lyapunov});
}

// Expects error to be empty on entry, because a text already in it would be kept in place of some
// of the messages below.
std::optional<GridPicture> ReadGridCsv(QIODevice& input, std::string& error)
{
    std::optional<GridKind> kind;
    GridAxis x;
    GridAxis y;
    QString title;
    // Created with the first row, so that it also tells whether the rows have begun.
    std::optional<GridPicture> picture;
    std::int64_t rows = 0;
    std::int64_t lineNumber = 0;
    int otherLines = 0;
    const auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNumber) + message;
        return std::nullopt;
    };
    for (;;) {
        // One byte more than a line may hold, to tell a long line from one
        // that just fits.
        QByteArray bytes = input.readLine(static_cast<qint64>(kMaxCsvLineBytes) + 2);
        // A blank line still holds its line end, so empty means the end of the input or a failed
        // read; the row count after the loop catches a file that stopped early.
        if (bytes.isEmpty())
            break;
        ++lineNumber;
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        else if (static_cast<std::size_t>(bytes.size()) > kMaxCsvLineBytes)
            return fail(" is longer than " + std::to_string(kMaxCsvLineBytes) + " bytes");
        else  // every line the tool writes ends with one: a file cut inside its last number has none
            return fail(" has no line end: the file is cut short");
        // Points into bytes, which lasts for this pass only; the title is therefore copied into a
        // QString.
        const std::string_view line(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const bool gridLine = line.starts_with("# map --x ") || line.starts_with("# basin --x ");
        if (gridLine || line.starts_with("# integrator: ") || line.starts_with("# title: ") || line.empty() ||
            line.starts_with("iy,")) {
            if (++otherLines > kMaxCsvOtherLines)
                return fail(": more than " + std::to_string(kMaxCsvOtherLines) + " lines that are not rows");
            // Blank lines may stand among the rows. Two complete grids joined into one file are
            // refused here, at the second one's header.
            if (picture && !line.empty())
                return fail(" is a header line among the rows");
            if (gridLine) {
                if (kind)
                    return fail(" is a second grid header");
                GridKind read = GridKind::Map;
                if (!ReadGridLine(line, read, x, y, error)) {
                    // ReadGridLine leaves error empty when the line's form is wrong, and the text
                    // of ParseGridAxis is kept when it gave one.
                    if (error.empty())
                        error = "line " + std::to_string(lineNumber) + " is not a map's or a basin's header";
                    return std::nullopt;
                }
                if (x.field == y.field)  // as map and basin refuse it
                    return fail(": --x and --y need two different fields");
                // Set only after both axes have been read and compared, so a kind that is present
                // means x and y can be used.
                kind = read;
            } else if (line.starts_with("# title: ")) {
                title = TitleOf(line.substr(9));
            }
            continue;
        }
        double numbers[9];
        if (!ReadRow(line, numbers))
            return fail(" is not a row of a map or a basin");
        if (!kind) {
            error = "no '# map --x ...' or '# basin --x ...' line: not the CSV of a map or a basin";
            return std::nullopt;
        }
        // Has to come before the division below: a grid with no columns has 0 cells and refuses
        // its first row here, so x.count is not 0 there.
        if (rows == x.count * y.count)
            return fail(": more rows than the grid's " + std::to_string(rows) + " cells");
        GridCell cell;
        // The place follows from the number of rows read: in a grid 3 cells wide, row number 4
        // counted from 0 is iy 1, ix 1. A gap, a repeated row or shards joined out of order thus
        // show at the first wrong row.
        cell.iy = rows / x.count;
        cell.ix = rows % x.count;
        if (numbers[0] != static_cast<double>(cell.iy) || numbers[1] != static_cast<double>(cell.ix))
            return fail(" is cell (" + ShortestText(numbers[0]) + ", " + ShortestText(numbers[1]) +
                        "), not the grid's next cell (" + std::to_string(cell.iy) + ", " + std::to_string(cell.ix) +
                        ")");
        cell.x = x.Value(cell.ix);
        cell.y = y.Value(cell.iy);
        if (numbers[2] != cell.x || numbers[3] != cell.y)
            return fail(" has an x or a y that is not the grid's at its cell");
        if (!IsCell(numbers))
            return fail(" is not a cell of a map or a basin: its cycle, winding, theta, omega or lyapunov is out of "
                        "range");
        // The casts to int rely on IsCell having checked the range and that the values are whole.
        cell.outcome = {static_cast<int>(numbers[4]), static_cast<int>(numbers[5]), numbers[6], numbers[7]};
        cell.lyapunov = numbers[8];
        if (!picture)
            picture.emplace(*kind, x, y, title);
        picture->Add(cell);
        ++rows;
    }
    if (!kind) {
        if (error.empty())
            error = "no '# map --x ...' or '# basin --x ...' line: not the CSV of a map or a basin";
        return std::nullopt;
    }
    // Catches a missing last shard, whose absence leaves the rows before it in perfect order.
    if (rows != x.count * y.count) {
        error = "the CSV ends after " + std::to_string(rows) + " of the grid's " + std::to_string(x.count * y.count) +
                " cells";
        return std::nullopt;
    }
    return picture;
}

}  // namespace pendulum
