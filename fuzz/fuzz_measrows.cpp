// The measurement window's pass/fail reading of measurement texts: the rows
// DispMeasureRows fills from a measure item whose readings are arbitrary
// texts.
//
// Input: byte 0 the language (bit 0: English, else Chinese); bytes 1-3 which
// measurements are judged (bit k of the 18 bits: the measurement of index k);
// byte 4 the limits: those of a new item, swapped when bit 0 is set, both 0
// when bit 1 is; then the eighteen readings in index order, separated by line
// feeds (readings missing are empty).
//
// Invariants: the rows stand in window order and show each reading as
// stored; a row is judged exactly when its measurement has a reading and is
// judged, and then shows its limits as the window writes them and one of the
// language's verdicts, which is also the stored result; an unjudged row shows
// no limits and no verdict and its result is cleared. A reading holding "*",
// ">" or "<" fails as invalid. "Pass" only for a reading that is a number
// within the limits (both included), "under" only below the lower limit,
// "over" only above the upper and not below the lower. A plain reading
// ("-12.5mV", "3kHz", "20ns", "45.5%") is read as its number times its prefix.

#include "app/appstate.h"
#include "common/measdoc.h"
#include "measure/meastable.h"
#include "values/valuereply.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool bad, const char *what)
{
    if (bad) {
        std::fprintf(stderr, "invariant: %s\n", what);
        std::abort();
    }
}

// The base-unit value of a plain reading of the kind; NaN when the reading is
// not of that plain form.
double plainReading(MeasKind kind, const QString &text)
{
    static const QRegularExpression volt(QStringLiteral("^(-?[0-9]{1,6}(?:\\.[0-9]{1,6})?)([umkM]?)V$"));
    static const QRegularExpression freq(QStringLiteral("^(-?[0-9]{1,6}(?:\\.[0-9]{1,6})?)([GMkm]?)Hz$"));
    static const QRegularExpression time(QStringLiteral("^(-?[0-9]{1,6}(?:\\.[0-9]{1,6})?)([pnum]?)s$"));
    static const QRegularExpression percent(QStringLiteral("^(-?[0-9]{1,6}(?:\\.[0-9]{1,6})?)()%$"));
    const QRegularExpression &form = kind == MeasKind::Volt        ? volt
                                     : kind == MeasKind::Frequency ? freq
                                     : kind == MeasKind::Time      ? time
                                                                   : percent;
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nan("");
    const double number = m.captured(1).toDouble();
    const QString prefix = m.captured(2);
    double factor = kind == MeasKind::Percent ? 0.01 : 1.0;
    if (prefix == u"p")
        factor = 1e-12;
    else if (prefix == u"n")
        factor = 1e-9;
    else if (prefix == u"u")
        factor = 1e-6;
    else if (prefix == u"m")
        factor = 1e-3;
    else if (prefix == u"k")
        factor = 1e3;
    else if (prefix == u"M")
        factor = 1e6;
    else if (prefix == u"G")
        factor = 1e9;
    return number * factor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    resetApp();
    const int lang = data[0] & 1;
    const uint32_t judged = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16;
    MeasDoc doc;
    doc.setNewItemDefaults();
    const QList<QByteArray> readings = QByteArray(reinterpret_cast<const char *>(data) + 5, qsizetype(size - 5)).split('\n');
    for (int k = 0; k < MeasCount; ++k) {
        MeasItem &item = doc.Items[k];
        if (data[4] & 1)
            std::swap(item.Under, item.Over);
        if (data[4] & 2)
            item.Under = item.Over = 0.0;
        item.Enabled = (judged >> k) & 1;
        item.Value = QString::fromUtf8(readings.value(k));
        item.Result = QStringLiteral("earlier");
    }
    const MeasDoc before = doc;
    const MeasRows rows = DispMeasureRows(doc, lang);
    const VerdictTexts v = verdictTexts(lang);
    for (int r = 0; r < MeasCount; ++r) {
        const MeasRowText &row = rows[size_t(r)];
        check(row.index != measIndexOfRow(r), "a row out of window order");
        const MeasItem &item = doc.Items[row.index];
        const MeasItem &was = before.Items[row.index];
        check(item.Value != was.Value || item.Enabled != was.Enabled || item.Under != was.Under
                  || item.Over != was.Over,
              "the item's reading or limits changed");
        check(row.value != item.Value, "a row shows another reading");
        if (item.Value.isEmpty() || !item.Enabled) {
            check(!row.under.isEmpty() || !row.over.isEmpty() || !row.verdict.isEmpty() || !item.Result.isEmpty(),
                  "an unjudged row shows limits or a verdict");
            continue;
        }
        const MeasKind kind = measKindOfIndex(row.index);
        check(row.under != ShowLimit(kind, item.Under).result || row.over != ShowLimit(kind, item.Over).result,
              "a row shows other limits");
        check(item.Result != row.verdict, "the stored result is not the verdict shown");
        const double reading = ParseMeasValue(kind, item.Value);
        const bool valid = ValueValid() == -1;
        if (item.Value.contains(u'*') || item.Value.contains(u'>') || item.Value.contains(u'<'))
            check(row.verdict != v.invalid, "a marked reading is not failed as invalid");
        if (row.verdict == v.pass)
            check(!valid || !(reading >= item.Under && reading <= item.Over), "a pass outside the limits");
        else if (row.verdict == v.underLimit)
            check(!valid || !(reading < item.Under), "under the limit but not below it");
        else if (row.verdict == v.overLimit)
            check(!valid || !(reading > item.Over) || reading < item.Under, "over the limit but not above it");
        else
            check(row.verdict != v.invalid || valid, "a verdict of no language, or a valid reading failed as invalid");
        const double plain = plainReading(kind, item.Value);
        if (!std::isnan(plain))
            check(!valid || std::fabs(reading - plain) > 1e-9 * std::fabs(plain) + 1e-300,
                  "a plain reading read as another number");
    }
    return 0;
}
