/*
 * Builds an Office Open XML (.xlsx) package from a Workbook and writes it through QuaZip into a
 * device, and from there into a file. write() first emits the fixed parts (content types,
 * relationships, workbook) through QXmlStreamWriter, then each sheet as raw UTF-8 through
 * XmlBytes. While the sheets are formed, StringTable and StyleTable collect shared strings and
 * cell formats in first-use order, so the styles and shared-strings parts can only be formed after
 * every sheet. Every text goes through encodeText before XML escaping. save() builds the whole
 * package in a QBuffer, then commits it through QSaveFile or, failing that, rewrites an existing
 * target in place with its old bytes held for restoring.
 */
#include "workbookwriter.h"

#include "workbook.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <cmath>
#include <functional>
#include <zlib.h>

namespace {

const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kPackageRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// A prefix: the relationship type names (officeDocument, worksheet, styles, sharedStrings) are
// appended to it.
const QString kDocRelType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// True when the six characters after position i read "xHHHH_", so that text from i reads
// "_xHHHH_". Callers check that text[i] is '_'. The bound i + 6 < size keeps every index read here
// in range: for "_x0041_" at i = 0 the size is 7 and 6 < 7 holds.
bool looksLikeEscape(const QString& text, int i)
{
    return i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x') && isHex(text.at(i + 2)) &&
           isHex(text.at(i + 3)) && isHex(text.at(i + 4)) && isHex(text.at(i + 5)) &&
           text.at(i + 6) == QLatin1Char('_');
}

// Four uppercase hex digits, zero-padded: code 0x1F gives "_x001F_" and 0xFFFE gives "_xFFFE_".
QString escapeOf(ushort code)
{
    return QStringLiteral("_x%1_").arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// Shared strings in the order of first use.
class StringTable
{
public:
    // Returns the existing index for a repeated text, otherwise appends it. Indices are positions
    // in strings, so the shared-strings part must list strings in exactly this order. For "a",
    // "b", "a" the results are 0, 1, 0.
    int indexOf(const QString& text)
    {
        const auto it = index.constFind(text);
        if (it != index.constEnd())
            return it.value();
        const int i = strings.size();
        index.insert(text, i);
        strings.append(text);
        return i;
    }
    QStringList strings;
    QHash<QString, int> index;
    // Counts every cell that refers to a shared string, repeats included, and becomes the part's
    // count attribute; strings.size() is its uniqueCount. For the example above uses is 3 and the
    // unique count is 2.
    qint64 uses = 0;
};

// Fonts and cell formats in the order of first use; index 0 of each is the plain default.
class StyleTable
{
public:
    // Seeds index 0 with the default format and a plain, non-bold font of size 0, which
    // writeStylesPart writes as 11. Cells without an s attribute use format 0.
    StyleTable()
    {
        formats.append(CellFormat());
        formatIndex.insert(CellFormat().key(), 0);
        fonts.append(qMakePair(false, 0));
    }
    // Formats with the same key() share one index. A new format's (bold, size) font is appended
    // when it is not present yet, so fontOf later finds it at a stable position.
    int indexOf(const CellFormat& f)
    {
        const auto it = formatIndex.constFind(f.key());
        if (it != formatIndex.constEnd())
            return it.value();
        const int i = formats.size();
        formats.append(f);
        formatIndex.insert(f.key(), i);
        const auto font = qMakePair(f.bold, f.fontSize);
        if (!fonts.contains(font))
            fonts.append(font);
        return i;
    }
    // Position of the format's font, used as its fontId. Formats added through indexOf always find
    // their font, because indexOf appended it.
    int fontOf(const CellFormat& f) const { return fonts.indexOf(qMakePair(f.bold, f.fontSize)); }

    // Order is the s index written in cells and the order of cellXfs.
    QVector<CellFormat> formats;
    QHash<quint32, int> formatIndex;
    // Each position is a fontId in the styles part.
    QVector<QPair<bool, int>> fonts;
};

// Unindented output keeps parts small. The declaration is standalone, matching kXmlDeclaration
// used for the hand-formed parts.
void startPart(QXmlStreamWriter& xml)
{
    xml.setAutoFormatting(false);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
}

bool openEntry(QuaZip& zip, QuaZipFile& file, const QString& name)
{
    // Each entry is stamped with the current time and gets owner read/write and group/other read
    // permissions.
    QuaZipNewInfo info(name);
    info.dateTime = QDateTime::currentDateTime();
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    Q_UNUSED(zip);
    // No password, no precomputed CRC, and deflate at level 1: the fastest compression, trading
    // size for speed.
    return file.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, 1);
}

// Default types cover .rels and .xml by extension, and overrides give each part its specific type.
// The sheet part names must match the names write() uses for the entries.
void writeContentTypes(QXmlStreamWriter& xml, int sheetCount)
{
    startPart(xml);
    xml.writeStartElement(QStringLiteral("Types"));
    xml.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
    xml.writeEmptyElement(QStringLiteral("Default"));
    xml.writeAttribute(QStringLiteral("Extension"), QStringLiteral("rels"));
    xml.writeAttribute(QStringLiteral("ContentType"),
                       QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    xml.writeEmptyElement(QStringLiteral("Default"));
    xml.writeAttribute(QStringLiteral("Extension"), QStringLiteral("xml"));
    xml.writeAttribute(QStringLiteral("ContentType"), QStringLiteral("application/xml"));
    auto override = [&](const QString& part, const QString& type) {
        xml.writeEmptyElement(QStringLiteral("Override"));
        xml.writeAttribute(QStringLiteral("PartName"), part);
        xml.writeAttribute(QStringLiteral("ContentType"), type);
    };
    override(QStringLiteral("/xl/workbook.xml"),
             QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
    for (int i = 1; i <= sheetCount; ++i)
        override(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i),
                 QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
    override(QStringLiteral("/xl/styles.xml"),
             QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
    override(QStringLiteral("/xl/sharedStrings.xml"),
             QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
}

void writeRootRels(QXmlStreamWriter& xml)
{
    startPart(xml);
    xml.writeStartElement(QStringLiteral("Relationships"));
    xml.writeDefaultNamespace(kPackageRelNs);
    xml.writeEmptyElement(QStringLiteral("Relationship"));
    xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId1"));
    xml.writeAttribute(QStringLiteral("Type"), kDocRelType + QStringLiteral("officeDocument"));
    xml.writeAttribute(QStringLiteral("Target"), QStringLiteral("xl/workbook.xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
}

// Sheet i gets sheetId i+1 and r:id rId(i+1), which writeWorkbookRels resolves to
// worksheets/sheet(i+1).xml. Sheets appear in the book's order.
void writeWorkbookPart(QXmlStreamWriter& xml, const Workbook& book)
{
    startPart(xml);
    xml.writeStartElement(QStringLiteral("workbook"));
    xml.writeDefaultNamespace(kMainNs);
    xml.writeNamespace(kRelNs, QStringLiteral("r"));
    xml.writeStartElement(QStringLiteral("bookViews"));
    xml.writeEmptyElement(QStringLiteral("workbookView"));
    // A zero-based index; the same index gets tabSelected in sheetPart.
    xml.writeAttribute(QStringLiteral("activeTab"), QString::number(book.activeSheet()));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("sheets"));
    for (int i = 0; i < book.sheetCount(); ++i) {
        xml.writeEmptyElement(QStringLiteral("sheet"));
        xml.writeAttribute(QStringLiteral("name"), book.sheet(i)->name());
        xml.writeAttribute(QStringLiteral("sheetId"), QString::number(i + 1));
        xml.writeAttribute(kRelNs, QStringLiteral("id"), QStringLiteral("rId%1").arg(i + 1));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
}

// Ids 1..n go to the sheets, then n+1 to styles and n+2 to shared strings, so none collide. With 3
// sheets, styles is rId4 and shared strings is rId5.
void writeWorkbookRels(QXmlStreamWriter& xml, int sheetCount)
{
    startPart(xml);
    xml.writeStartElement(QStringLiteral("Relationships"));
    xml.writeDefaultNamespace(kPackageRelNs);
    auto rel = [&](int id, const QString& type, const QString& target) {
        xml.writeEmptyElement(QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(id));
        xml.writeAttribute(QStringLiteral("Type"), kDocRelType + type);
        xml.writeAttribute(QStringLiteral("Target"), target);
    };
    for (int i = 1; i <= sheetCount; ++i)
        rel(i, QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet%1.xml").arg(i));
    rel(sheetCount + 1, QStringLiteral("styles"), QStringLiteral("styles.xml"));
    rel(sheetCount + 2, QStringLiteral("sharedStrings"), QStringLiteral("sharedStrings.xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
}

// The sheet and string parts carry nearly all the bytes of a workbook; they are formed directly as
// UTF-8 text, which is several times faster than going through the XML stream writer.
class XmlBytes
{
public:
    // The part's bytes, appended to by every call; each call returns *this for chaining.
    QByteArray out;

    XmlBytes& raw(const char* text)
    {
        out.append(text);
        return *this;
    }
    // Decimal digits need no escaping, so they are appended as they are.
    XmlBytes& number(qint64 value)
    {
        out.append(QByteArray::number(value));
        return *this;
    }
    // Character data or an attribute value (both quoted the same way here).
    XmlBytes& text(const QString& value)
    {
        // Texts are encoded first, so characters XML cannot carry are already _xHHHH_. The scan
        // then runs over UTF-8 bytes, which is sound because multibyte sequences never contain the
        // ASCII special bytes.
        const QByteArray utf8 = WorkbookWriter::encodeText(value).toUtf8();
        const char* p = utf8.constData();
        const char* end = p + utf8.size();
        const char* from = p;
        for (; p < end; ++p) {
            const char* entity = nullptr;
            switch (*p) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            // The quote is escaped because attributes are written in double quotes; the apostrophe
            // is left alone for the same reason.
            case '"':
                entity = "&quot;";
                break;
            // A literal CR would be turned into LF by a reading parser's line-end normalization;
            // the character reference keeps it.
            case '\r':
                entity = "&#13;";
                break;
            default:
                continue;
            }
            // Appends the run of plain bytes since the last special in one block, then the entity:
            // "a<b" becomes "a&lt;b".
            out.append(from, int(p - from));
            out.append(entity);
            from = p + 1;
        }
        // The tail after the last special, or the whole text when there was none.
        out.append(from, int(end - from));
        return *this;
    }
    // A <t> element, keeping leading and trailing blanks.
    XmlBytes& textElement(const QString& value)
    {
        // Blanks are checked on the unencoded text; without xml:space="preserve" a reader may drop
        // leading and trailing blanks.
        if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()))
            raw("<t xml:space=\"preserve\">");
        else
            raw("<t>");
        return text(value).raw("</t>");
    }
};

const char* const kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Forms one worksheet part and, as a side effect, adds to strings and styles; it must run for
// every sheet before the styles and shared-strings parts are formed. Elements follow the fixed
// order the SpreadsheetML schema requires.
QByteArray sheetPart(const Worksheet& sheet, bool selected, StringTable& strings, StyleTable& styles)
{
    XmlBytes x;
    x.raw(kXmlDeclaration)
        .raw("<worksheet xmlns=\"")
        .text(kMainNs)
        .raw("\" xmlns:r=\"")
        .text(kRelNs)
        .raw("\">");
    const CellRange used = sheet.usedRange();
    // An empty sheet has no valid used range and gets A1.
    x.raw("<dimension ref=\"").text(used.isValid() ? used.toString() : QStringLiteral("A1")).raw("\"/>");
    x.raw(selected ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                   : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>");
    x.raw("<sheetFormatPr defaultRowHeight=\"15\"/>");

    // QMap keeps keys ascending, so columns come out in order. Each column gets its own col
    // element with min equal to max.
    const QMap<int, double>& widths = sheet.columnWidths();
    if (!widths.isEmpty()) {
        x.raw("<cols>");
        for (auto it = widths.constBegin(); it != widths.constEnd(); ++it) {
            x.raw("<col min=\"").number(it.key()).raw("\" max=\"").number(it.key()).raw("\" width=\"");
            x.text(QString::number(it.value(), 'g', 15)).raw("\"");
            // A width of 0 also hides the column.
            if (it.value() == 0)
                x.raw(" hidden=\"1\"");
            x.raw(" customWidth=\"1\"/>");
        }
        x.raw("</cols>");
    }

    // Rows with cells and rows with only a height, in row order.
    QVector<QByteArray> columnNames;
    // Caches each column's Latin-1 letters, filling every index from the cache's end up to column,
    // so each name is computed once per sheet. The returned reference is used at once, before a
    // later call can grow the vector.
    auto columnName = [&](int column) -> const QByteArray& {
        for (int c = columnNames.size(); c <= column; ++c)
            columnNames.append(CellRange::columnName(c).toLatin1());
        return columnNames[column];
    };
    const QMap<int, double>& heights = sheet.rowHeights();
    auto heightIt = heights.constBegin();
    auto rowIt = sheet.rows().cbegin();
    x.raw("<sheetData>");
    // Walks cell rows and row heights together like a merge of two row-sorted lists, taking the
    // smaller row each time, so each row number is written once. Cell rows {2, 5} with heights {3,
    // 5} give row 2 with cells, row 3 with only a height, and row 5 with both.
    while (rowIt != sheet.rows().cend() || heightIt != heights.constEnd()) {
        int row;
        if (rowIt == sheet.rows().cend())
            row = heightIt.key();
        else if (heightIt == heights.constEnd())
            row = rowIt->first;
        else
            row = qMin(rowIt->first, heightIt.key());
        const QByteArray rowText = QByteArray::number(row);
        x.raw("<row r=\"").raw(rowText.constData()).raw("\"");
        // The height is consumed only when it belongs to this row; otherwise it waits for a later
        // pass.
        if (heightIt != heights.constEnd() && heightIt.key() == row) {
            x.raw(" ht=\"").text(QString::number(heightIt.value(), 'g', 15)).raw("\" customHeight=\"1\"");
            ++heightIt;
        }
        x.raw(">");
        if (rowIt != sheet.rows().cend() && rowIt->first == row) {
            for (const auto& entry : rowIt->second) {
                const Worksheet::Cell& cell = entry.second;
                x.raw("<c r=\"").raw(columnName(entry.first).constData()).raw(rowText.constData()).raw("\"");
                // The s index comes from styles.indexOf, which also registers a new format for the
                // styles part.
                if (!cell.format.isDefault())
                    x.raw(" s=\"").number(styles.indexOf(cell.format)).raw("\"");
                const QVariant& value = cell.value;
                // Inside the switch, continue moves on to the next cell and skips the
                // shared-string code below, while break falls into it. An invalid variant gives an
                // empty cell that keeps its address and style.
                switch (value.userType()) {
                case QMetaType::UnknownType:
                    x.raw("/>");
                    continue;
                case QMetaType::Bool:
                    x.raw(" t=\"b\"><v>").raw(value.toBool() ? "1" : "0").raw("</v></c>");
                    continue;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Double:
                case QMetaType::Float: {
                    const double d = value.toDouble();
                    if (std::isfinite(d)) {
                        // The shortest digits that read back to the same double, so 0.1 is written
                        // as "0.1".
                        x.raw("><v>").text(QString::number(d, 'g', QLocale::FloatingPointShortest)).raw("</v></c>");
                        continue;
                    }
                    // A spreadsheet has no infinite numbers: keep the text instead.
                    break;
                }
                default:
                    break;
                }
                // Non-finite numbers and every other type become shared strings from
                // QVariant::toString().
                ++strings.uses;
                x.raw(" t=\"s\"><v>").number(strings.indexOf(value.toString())).raw("</v></c>");
            }
            ++rowIt;
        }
        x.raw("</row>");
    }
    x.raw("</sheetData>");

    if (!sheet.merges().isEmpty()) {
        // The count attribute equals the number of mergeCell elements written.
        x.raw("<mergeCells count=\"").number(sheet.merges().size()).raw("\">");
        for (const CellRange& m : sheet.merges())
            x.raw("<mergeCell ref=\"").text(m.toString()).raw("\"/>");
        x.raw("</mergeCells>");
    }
    x.raw("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>");
    x.raw("</worksheet>");
    return x.out;
}

// Fonts are written in the fonts order and cellXfs in the formats order, so fontId and a cell's s
// index are plain positions. One fill pair, one empty border and one base cell style are fixed,
// and every xf refers to fill 0, border 0 and style 0.
void writeStylesPart(QXmlStreamWriter& xml, const StyleTable& styles)
{
    startPart(xml);
    xml.writeStartElement(QStringLiteral("styleSheet"));
    xml.writeDefaultNamespace(kMainNs);

    xml.writeStartElement(QStringLiteral("fonts"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(styles.fonts.size()));
    for (const auto& font : styles.fonts) {
        xml.writeStartElement(QStringLiteral("font"));
        if (font.first)
            xml.writeEmptyElement(QStringLiteral("b"));
        xml.writeEmptyElement(QStringLiteral("sz"));
        // A size of 0 or below becomes 11, the size of the plain default font.
        xml.writeAttribute(QStringLiteral("val"), QString::number(font.second > 0 ? font.second : 11));
        xml.writeEmptyElement(QStringLiteral("name"));
        xml.writeAttribute(QStringLiteral("val"), QStringLiteral("Calibri"));
        xml.writeEmptyElement(QStringLiteral("family"));
        xml.writeAttribute(QStringLiteral("val"), QStringLiteral("2"));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("fills"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
    for (const char* pattern : {"none", "gray125"}) {
        xml.writeStartElement(QStringLiteral("fill"));
        xml.writeEmptyElement(QStringLiteral("patternFill"));
        xml.writeAttribute(QStringLiteral("patternType"), QLatin1String(pattern));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("borders"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("border"));
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"})
        xml.writeEmptyElement(QLatin1String(side));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("cellStyleXfs"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    xml.writeEmptyElement(QStringLiteral("xf"));
    xml.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("cellXfs"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(styles.formats.size()));
    for (const CellFormat& f : styles.formats) {
        xml.writeStartElement(QStringLiteral("xf"));
        xml.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
        const int font = styles.fontOf(f);
        xml.writeAttribute(QStringLiteral("fontId"), QString::number(font));
        xml.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        // Font 0 is the plain font, so only other fonts need applyFont.
        if (font > 0)
            xml.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
        // The alignment element is written only when at least one of the three flags is set.
        const bool aligned = f.horizontalCenter || f.verticalCenter || f.wrap;
        if (aligned) {
            xml.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
            xml.writeEmptyElement(QStringLiteral("alignment"));
            if (f.horizontalCenter)
                xml.writeAttribute(QStringLiteral("horizontal"), QStringLiteral("center"));
            if (f.verticalCenter)
                xml.writeAttribute(QStringLiteral("vertical"), QStringLiteral("center"));
            if (f.wrap)
                xml.writeAttribute(QStringLiteral("wrapText"), QStringLiteral("1"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("cellStyles"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    xml.writeEmptyElement(QStringLiteral("cellStyle"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
    xml.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
}

// Must be called after every sheetPart: count is the number of cell uses and uniqueCount the
// distinct texts, listed in the index order the cells refer to.
QByteArray sharedStringsPart(const StringTable& strings)
{
    XmlBytes x;
    x.raw(kXmlDeclaration).raw("<sst xmlns=\"").text(kMainNs).raw("\" count=\"").number(strings.uses);
    x.raw("\" uniqueCount=\"").number(strings.strings.size()).raw("\">");
    for (const QString& text : strings.strings)
        x.raw("<si>").textElement(text).raw("</si>");
    x.raw("</sst>");
    return x.out;
}

// A small part through the XML stream writer.
QByteArray xmlPart(const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    body(xml);
    // An empty result marks a writer error; part() treats empty text as a failure, so a bad part
    // fails the whole write.
    return xml.hasError() ? QByteArray() : text;
}

} // namespace

// A first pass only looks; most texts come back unchanged without a copy.
QString WorkbookWriter::encodeText(const QString& text)
{
    // Nearly every text passes unchanged: look before copying.
    bool clean = true;
    for (int i = 0; i < text.size() && clean; ++i) {
        const ushort u = text.at(i).unicode();
        // Escaped: controls below 0x20 other than tab, LF and CR, U+FFFE, U+FFFF, surrogates, and
        // an underscore that starts an escape-like run. Any surrogate marks the text, so a text
        // with a valid pair takes the copying path, where the pair is kept unchanged.
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF ||
            QChar::isSurrogate(u) || (u == '_' && looksLikeEscape(text, i)))
            clean = false;
    }
    if (clean)
        return text;

    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const ushort u = ch.unicode();
        // A valid high/low pair is copied as both units; i advances past the low one.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(ch);
            out.append(text.at(++i));
        } else if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF ||
                   QChar::isSurrogate(u)) {
            // Lone surrogates and forbidden controls become escapes: 0x01 gives "_x0001_" and
            // 0xD800 gives "_xD800_".
            out.append(escapeOf(u));
        } else if (u == '_' && looksLikeEscape(text, i)) {
            // The escape of '_' itself, so "_x0041_" becomes "_x005F_x0041_" and a reader that
            // undoes escapes gets the literal text back.
            out.append(QLatin1String("_x005F_"));
        } else {
            out.append(ch);
        }
    }
    return out;
}

bool WorkbookWriter::write(const Workbook& book, QIODevice* device, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Refused before the archive is opened, so nothing is written to the device.
    if (book.sheetCount() == 0)
        return fail(QStringLiteral("a workbook needs at least one sheet"));

    QuaZip zip(device);
    if (!zip.open(QuaZip::mdCreate))
        return fail(QStringLiteral("cannot start the package (zip error %1)").arg(zip.getZipError()));

    StringTable strings;
    StyleTable styles;
    bool ok = true;
    // After the first failure every later part is skipped. Empty text counts as a failure, which
    // catches xmlPart errors. Success needs the full byte count written and no zip error after
    // closing the entry.
    auto part = [&](const QString& name, const QByteArray& text) {
        if (!ok)
            return;
        QuaZipFile file(&zip);
        if (text.isEmpty() || !openEntry(zip, file, name)) {
            ok = false;
            return;
        }
        ok = file.write(text) == text.size();
        file.close();
        ok = ok && file.getZipError() == 0;
    };

    // The fixed parts come first. Sheets must come before styles and shared strings because
    // sheetPart fills strings and styles; swapping the order would write incomplete tables.
    const int n = book.sheetCount();
    part(QStringLiteral("[Content_Types].xml"), xmlPart([&](QXmlStreamWriter& x) { writeContentTypes(x, n); }));
    part(QStringLiteral("_rels/.rels"), xmlPart([&](QXmlStreamWriter& x) { writeRootRels(x); }));
    part(QStringLiteral("xl/workbook.xml"), xmlPart([&](QXmlStreamWriter& x) { writeWorkbookPart(x, book); }));
    part(QStringLiteral("xl/_rels/workbook.xml.rels"),
         xmlPart([&](QXmlStreamWriter& x) { writeWorkbookRels(x, n); }));
    for (int i = 0; i < n; ++i) {
        part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
             sheetPart(*book.sheet(i), i == book.activeSheet(), strings, styles));
    }
    part(QStringLiteral("xl/styles.xml"), xmlPart([&](QXmlStreamWriter& x) { writeStylesPart(x, styles); }));
    part(QStringLiteral("xl/sharedStrings.xml"), sharedStringsPart(strings));

    // The archive is always closed, even after a failure, and its error code is then part of the
    // message.
    zip.close();
    if (!ok || zip.getZipError() != 0)
        return fail(QStringLiteral("cannot write the package (zip error %1)").arg(zip.getZipError()));
    return true;
}

bool WorkbookWriter::save(const Workbook& book, const QString& path, QString* error)
{
    // The default FileWrite is QFileDevice::write.
    return save(
        book, path, [](QFileDevice& file, const char* data, qint64 size) { return file.write(data, size); },
        error);
}

// The whole package is built in memory first, so a failing build never touches the file.
bool WorkbookWriter::save(const Workbook& book, const QString& path, const FileWrite& write, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));

    QBuffer package;
    // write() has already set *error when it fails.
    if (!WorkbookWriter::write(book, &package, error))
        return false;
    const QByteArray& bytes = package.data();
    // Prefers the device's own error text; a FileWrite that fails without setting a device error
    // gets the generic message with the path.
    auto reasonOf = [&](const QFileDevice& file) {
        return file.error() != QFileDevice::NoError ? file.errorString()
                                                    : QStringLiteral("cannot write %1").arg(path);
    };
    // Every write to a file runs through here. Unbuffered files: through Qt's write buffer a short
    // write (a full disk, a size limit) is lost and the save still reports success.
    auto writeAll = [&](QFileDevice& file, const QByteArray& data) {
        // Repeats until every byte is written. A return of 0 or -1 stops the loop, so a writer
        // making no progress cannot loop forever. For 10 MB with 4 MB per call, it takes three
        // calls.
        for (qint64 done = 0; done < data.size();) {
            const qint64 n = write(file, data.constData() + done, data.size() - done);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    };

    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit() renames it over path. cancelWriting()
    // discards the temporary, so the old file stays.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (!writeAll(file, bytes)) {
            const QString reason = reasonOf(file);
            file.cancelWriting();
            return fail(reason);
        }
        if (!file.commit())
            return fail(file.errorString());
        return true;
    }

    // A folder that refuses new files but holds a writable target: the target is written in place.
    // Its old bytes stay in memory until the new ones are whole, and go back when a write fails;
    // writing them back needs no more room than the file already had.
    QFile target(path);
    // Reached only when QSaveFile could not open. Only an existing target that opens read-write is
    // used, and the reported reason is QSaveFile's error.
    if (!target.exists() || !target.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return fail(file.errorString());
    const QByteArray old = target.readAll();
    // A short read refuses before any byte of the target changes.
    if (target.error() != QFileDevice::NoError || old.size() != target.size())
        return fail(target.errorString());
    // resize trims the file when the new package is shorter: an old 900-byte file with 600 new
    // bytes ends at 600.
    if (!target.seek(0) || !writeAll(target, bytes) || !target.resize(bytes.size())) {
        const QString reason = reasonOf(target);
        // Clears the write error so that errorString() afterwards describes a failed restore.
        target.unsetError();
        // The restore writes directly rather than through the FileWrite, and the old size fits in
        // the room the file already had.
        const bool restored = target.seek(0) && target.write(old) == old.size() && target.resize(old.size());
        return fail(restored ? QStringLiteral("%1; the old file was kept").arg(reason)
                             : QStringLiteral("%1; the old file could not be put back: %2")
                                   .arg(reason, target.errorString()));
    }
    return true;
}
