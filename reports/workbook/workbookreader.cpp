/*
 * Loads a workbook package, a zip of XML parts, into a Workbook. read follows the package
 * relationships to the workbook part, collects sheet names, relationship ids and the active tab
 * from it, then reads the workbook's own relationships to find the shared strings, styles and
 * worksheet parts. Each worksheet is appended in the workbook's order and filled by readSheet.
 * Package enforces per-part and whole-package size limits, and PartReader walks each part as a
 * flat stream of start and end elements matched by local name, with a depth limit.
 */
#include "workbookreader.h"

#include "workbook.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QVector>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

#include <cmath>

namespace {

// A relationship's type URI and its resolved target; the target is empty when resolveTarget
// refused it.
struct Relationship
{
    QString type;
    QString target; // the part name inside the package, without a leading '/'
};

// One sheet as listed in the workbook part: its display name and the id of the relationship that
// names its part.
struct SheetEntry
{
    QString name;
    QString relationId;
};

// A font from the styles part, reduced to what a CellFormat takes; size 0 stands for the default
// size.
struct Font
{
    bool bold = false;
    int size = 0;
};

// The zip package with case-insensitive part names and size limits.
class Package
{
public:
    explicit Package(QIODevice* device) : zip(device) {}

    // Part names are stored lowercased against their stored spelling, so has and read find
    // "XL/Workbook.xml" and "xl/workbook.xml" alike.
    bool open()
    {
        if (!zip.open(QuaZip::mdUnzip))
            return false;
        const QStringList list = zip.getFileNameList();
        for (const QString& name : list)
            names.insert(name.toLower(), name);
        return true;
    }

    bool has(const QString& part) const { return names.contains(part.toLower()); }

    // False with error set when the part is present but cannot be read within the limits; a missing
    // part gives true and an empty array.
    bool read(const QString& part, QByteArray* data, QString* error)
    {
        data->clear();
        const auto it = names.constFind(part.toLower());
        if (it == names.constEnd())
            return true;
        if (!zip.setCurrentFile(it.value())) {
            *error = QStringLiteral("cannot find the part %1").arg(part);
            return false;
        }
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot open the part %1").arg(part);
            return false;
        }
        // The size declared in the zip only sets the reservation, capped at 16 MiB; the limits
        // below count the bytes actually unpacked.
        data->reserve(int(qBound<qint64>(0, file.usize(), 16 * 1024 * 1024)));
        char chunk[65536];
        for (;;) {
            const qint64 n = file.read(chunk, sizeof chunk);
            if (n < 0) {
                *error = QStringLiteral("cannot unpack the part %1").arg(part);
                return false;
            }
            if (n == 0)
                break;
            // total keeps growing across every part read through this package, so the
            // whole-package limit holds however the data is spread over parts.
            total += n;
            if (data->size() + n > WorkbookReader::kMaxPartSize || total > WorkbookReader::kMaxTotalSize) {
                *error = QStringLiteral("the part %1 is too large").arg(part);
                data->clear();
                return false;
            }
            data->append(chunk, int(n));
        }
        file.close();
        // A nonzero zip error after closing the entry makes the part fail even though every read
        // returned data.
        if (file.getZipError() != 0) {
            *error = QStringLiteral("the part %1 is damaged").arg(part);
            data->clear();
            return false;
        }
        return true;
    }

private:
    QuaZip zip;
    QHash<QString, QString> names;
    // Bytes unpacked so far by all read calls on this package, including reads that failed.
    qint64 total = 0;
};

// A stream reader over one part that refuses document type declarations and deep nesting.
class PartReader
{
public:
    // Names are compared by their local part, whatever prefix a writer chose; resolving namespaces
    // for every element would cost a good share of the reading time.
    explicit PartReader(const QByteArray& data) : xml(data) { xml.setNamespaceProcessing(false); }

    // The next start or end element; false at the end of the document or on an error.
    bool next()
    {
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                // depth counts open elements: raised on each start, lowered on each end, and also
                // by text and skip, which consume an element's end without next seeing it.
                if (++depth > WorkbookReader::kMaxDepth) {
                    xml.raiseError(QStringLiteral("nested too deeply"));
                    return false;
                }
                setLocal();
                return true;
            case QXmlStreamReader::EndElement:
                --depth;
                setLocal();
                return true;
            // A document type declaration stops the reader with an error instead of being passed
            // over like other tokens.
            case QXmlStreamReader::DTD:
                xml.raiseError(QStringLiteral("document type declarations are not accepted"));
                return false;
            default:
                break;
            }
        }
        return false;
    }
    // local refers into the reader's current token and is set anew by next on every start and end
    // element.
    bool isStart(const char* name) const { return xml.isStartElement() && local == QLatin1String(name); }
    bool isEnd(const char* name) const { return xml.isEndElement() && local == QLatin1String(name); }
    QString attribute(const char* name) const { return xml.attributes().value(QLatin1String(name)).toString(); }
    // The relationship id attribute, whatever prefix the namespace got.
    QString relationId() const
    {
        // Matches any attribute whose qualified name ends in ":id", such as r:id, since namespace
        // processing is off.
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (a.qualifiedName().endsWith(QLatin1String(":id")))
                return a.value().toString();
        }
        return QString();
    }
    // The text of a simple element; leaves the reader on its end element.
    QString text()
    {
        // Child elements are skipped, and the element's end tag is consumed here, hence the depth
        // is lowered by hand.
        const QString t = xml.readElementText(QXmlStreamReader::SkipChildElements);
        --depth;
        return t;
    }
    // Skips the current element with everything inside it.
    void skip()
    {
        xml.skipCurrentElement();
        --depth;
    }
    bool hasError() const { return xml.hasError(); }
    QString errorString() const { return xml.errorString(); }

    QXmlStreamReader xml;
    int depth = 0;
    QStringRef local;

private:
    void setLocal()
    {
        const QStringRef name = xml.qualifiedName();
        const int colon = name.indexOf(QLatin1Char(':'));
        // E.g. "x:row" gives "row", and "row" stays as it is.
        local = colon < 0 ? name : name.mid(colon + 1);
    }
};

bool isTrue(const QString& value, bool absent)
{
    // absent is the answer for a missing or empty value: b without val means bold, a missing
    // wrapText means no wrapping. Only "1" or "true" in any case count as true.
    if (value.isEmpty())
        return absent;
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString partFolder(const QString& part)
{
    // E.g. "xl/workbook.xml" gives "xl"; a part at the package root gives an empty folder.
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

QString relsOf(const QString& part)
{
    // E.g. "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; with no slash, slash + 1 is 0 and
    // the result is "_rels/" plus the part plus ".rels".
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Resolves a relationship target against the folder of its source part. Targets that climb out of
// the package give an empty name.
QString resolveTarget(const QString& folder, const QString& target)
{
    // A leading '/' makes the target package-absolute. cleanPath folds ".." segments, so "../../x"
    // from "xl" becomes "../x" and is refused, while "../x" from "xl/worksheets" becomes "xl/x".
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                       : (folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
    path = QDir::cleanPath(path);
    if (path.startsWith(QLatin1String("..")) || path.startsWith(QLatin1Char('/')))
        return QString();
    return path;
}

bool readRelationships(const QByteArray& data, const QString& folder, QHash<QString, Relationship>* rels,
                       QString* error)
{
    PartReader r(data);
    while (r.next()) {
        if (!r.isStart("Relationship"))
            continue;
        // External targets point outside the package and are never read as parts.
        if (r.attribute("TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        // Entries are keyed by Id because sheets refer to their parts by that id; a repeated Id
        // replaces the earlier entry.
        rels->insert(r.attribute("Id"), Relationship{r.attribute("Type"), resolveTarget(folder, r.attribute("Target"))});
    }
    if (r.hasError()) {
        *error = r.errorString();
        return false;
    }
    return true;
}

// The text of an <si> or <is> element: its own <t> or the <t> of its runs; phonetic runs are left out.
QString readRichText(PartReader& r, const char* element)
{
    QString text;
    while (r.next()) {
        // Only the end of the given element stops the loop, so the t of every run inside it is
        // joined in order.
        if (r.isEnd(element))
            break;
        if (r.isStart("rPh") || r.isStart("phoneticPr")) {
            r.skip();
        } else if (r.isStart("t")) {
            text += r.text();
        }
    }
    // The escapes are decoded once, on the joined text.
    return WorkbookReader::decodeText(text);
}

bool readSharedStrings(const QByteArray& data, QStringList* strings, QString* error)
{
    PartReader r(data);
    while (r.next()) {
        // Every si is appended, even an empty one, so a list index matches the number a cell's v
        // holds.
        if (r.isStart("si"))
            strings->append(readRichText(r, "si"));
    }
    if (r.hasError()) {
        *error = r.errorString();
        return false;
    }
    return true;
}

bool readStyles(const QByteArray& data, QVector<CellFormat>* formats, QString* error)
{
    QVector<Font> fonts;
    PartReader r(data);
    // xf elements outside cellXfs are ignored, so the n-th format is the n-th xf of cellXfs, the
    // index a cell's s attribute uses.
    bool inFonts = false, inCellXfs = false;
    Font* font = nullptr;
    CellFormat* format = nullptr;
    while (r.next()) {
        if (r.isStart("fonts")) {
            inFonts = true;
        } else if (r.isEnd("fonts")) {
            inFonts = false;
        } else if (r.isStart("cellXfs")) {
            inCellXfs = true;
        } else if (r.isEnd("cellXfs")) {
            inCellXfs = false;
        } else if (inFonts && r.isStart("font")) {
            fonts.append(Font());
            // font and format point at the last appended entry and are only followed while their
            // list is open.
            font = &fonts.last();
        } else if (inFonts && font && r.isStart("b")) {
            font->bold = isTrue(r.attribute("val"), true);
        } else if (inFonts && font && r.isStart("sz")) {
            bool ok = false;
            const double size = r.attribute("val").toDouble(&ok);
            // Sizes are rounded and kept only from 1 to 409; a size that rounds to 11 is stored as
            // 0, the default. E.g. 10.5 and 11 both give 0, while 14 stays 14.
            font->size = ok && size >= 1 && size <= 409 && std::lround(size) != 11 ? int(std::lround(size)) : 0;
        } else if (inCellXfs && r.isStart("xf")) {
            formats->append(CellFormat());
            format = &formats->last();
            // fontId looks up the fonts read so far, so it resolves only when fonts come before
            // cellXfs in the part; an unknown id leaves the font defaults.
            const int fontId = r.attribute("fontId").toInt();
            if (fontId >= 0 && fontId < fonts.size()) {
                format->bold = fonts[fontId].bold;
                format->fontSize = fonts[fontId].size;
            }
        } else if (inCellXfs && format && r.isStart("alignment")) {
            // Only the exact value "center" sets each flag; any other alignment leaves it false.
            format->horizontalCenter = r.attribute("horizontal") == QLatin1String("center");
            format->verticalCenter = r.attribute("vertical") == QLatin1String("center");
            format->wrap = isTrue(r.attribute("wrapText"), false);
        }
    }
    if (r.hasError()) {
        *error = r.errorString();
        return false;
    }
    return true;
}

// A cell address "B3" into row and column; false for anything else.
// A cell address "B3" into row and column; false for anything else. Called for every cell, so it
// works on the attribute text in place.
bool parseCellAddress(const QStringRef& text, int* row, int* column)
{
    const int n = text.size();
    int i = 0;
    int c = 0;
    while (i < n) {
        ushort u = text.at(i).unicode();
        if (u >= 'a' && u <= 'z')
            u -= 'a' - 'A';
        if (u < 'A' || u > 'Z')
            break;
        // Letters count in base 26 without a zero: "AB" gives 1 * 26 + 2 = 28. Column and row are
        // checked against their maxima at every step, so long inputs stop before the int can
        // overflow.
        c = c * 26 + (u - 'A' + 1);
        if (c > CellRange::kMaxColumn)
            return false;
        ++i;
    }
    const int letters = i;
    int r = 0;
    while (i < n) {
        const ushort u = text.at(i).unicode();
        if (u < '0' || u > '9')
            break;
        r = r * 10 + (u - '0');
        if (r > CellRange::kMaxRow)
            return false;
        ++i;
    }
    // The text must be letters, then digits, then nothing more: "B3" passes; "3B", "B", "B0" and
    // "B3 " fail.
    if (i != n || letters == 0 || i == letters || r < 1)
        return false;
    *row = r;
    *column = c;
    return true;
}

bool readSheet(const QByteArray& data, const QStringList& strings, const QVector<CellFormat>& formats,
               Worksheet* sheet, QString* error)
{
    PartReader r(data);
    // row and column carry the position of the last row or cell, so elements without an address
    // continue from it.
    int row = 0;
    int column = 0;
    auto fail = [&](const QString& text) {
        *error = QStringLiteral("%1 (sheet \"%2\")").arg(text, sheet->name());
        return false;
    };
    while (r.next()) {
        if (r.isStart("row")) {
            const QString ref = r.attribute("r");
            if (ref.isEmpty()) {
                // A row without r follows the previous one, e.g. after row 7 it is row 8; column
                // restarts at 0 for each row.
                ++row;
            } else {
                bool ok = false;
                row = ref.toInt(&ok);
                if (!ok || row < 1 || row > CellRange::kMaxRow)
                    return fail(QStringLiteral("bad row number %1").arg(ref));
            }
            if (row > CellRange::kMaxRow)
                return fail(QStringLiteral("too many rows"));
            column = 0;
            bool heightOk = false;
            const double height = r.attribute("ht").toDouble(&heightOk);
            // Only a custom height in range is kept; a height written without customHeight is not
            // stored.
            if (heightOk && isTrue(r.attribute("customHeight"), false) && height >= 0 && height <= 409)
                sheet->setRowHeight(row, height);
        } else if (r.isStart("c")) {
            const QXmlStreamAttributes attributes = r.xml.attributes();
            const QStringRef ref = attributes.value(QLatin1String("r"));
            if (ref.isEmpty()) {
                // A cell without address before any row element lands in row 1.
                if (row == 0)
                    row = 1;
                ++column;
                if (column > CellRange::kMaxColumn)
                    return fail(QStringLiteral("too many columns"));
            } else if (!parseCellAddress(ref, &row, &column)) {
                return fail(QStringLiteral("bad cell address %1").arg(ref.left(32).toString()));
            }
            const QStringRef type = attributes.value(QLatin1String("t"));
            const QStringRef style = attributes.value(QLatin1String("s"));
            QString raw;
            bool hasRaw = false;
            QString inlineText;
            bool hasInline = false;
            bool hasFormula = false;
            while (r.next()) {
                if (r.isEnd("c"))
                    break;
                // The formula text is not kept; a cached v beside it still gives the value.
                if (r.isStart("f")) {
                    hasFormula = true;
                    r.skip();
                } else if (r.isStart("v")) {
                    raw = r.text();
                    hasRaw = true;
                } else if (r.isStart("is")) {
                    inlineText = readRichText(r, "is");
                    hasInline = true;
                } else if (r.xml.isStartElement()) {
                    r.skip();
                }
            }
            // Leaves the outer loop; the error is reported after it, with the sheet name.
            if (r.hasError())
                break;
            QVariant value;
            // inlineStr takes its text from is only; other types use v: s indexes the shared
            // strings, b is a boolean, str, e and d stay text, and anything else becomes a number
            // when it parses, else raw text. An out-of-range string index leaves the cell without
            // a value.
            if (type == QLatin1String("inlineStr")) {
                if (hasInline)
                    value = inlineText;
            } else if (hasRaw) {
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = raw.trimmed().toInt(&ok);
                    if (ok && index >= 0 && index < strings.size())
                        value = strings.at(index);
                } else if (type == QLatin1String("b")) {
                    value = isTrue(raw.trimmed(), false);
                } else if (type == QLatin1String("str") || type == QLatin1String("e") ||
                           type == QLatin1String("d")) {
                    value = WorkbookReader::decodeText(raw);
                } else {
                    bool ok = false;
                    const double number = raw.trimmed().toDouble(&ok);
                    if (ok)
                        value = number;
                    else if (!raw.isEmpty())
                        value = raw;
                }
            }
            CellFormat format;
            if (!style.isEmpty()) {
                const int index = style.toInt();
                // Index 0 is skipped along with out-of-range indexes, so the first cellXfs entry
                // never changes a cell.
                if (index > 0 && index < formats.size())
                    format = formats.at(index);
            }
            // A formula without a cached value is still recorded; a cell with neither value nor
            // formula only gets its format.
            if (value.isValid())
                sheet->setValue(row, column, value);
            else if (hasFormula)
                sheet->addFormulaWithoutValue(row, column);
            if (!format.isDefault())
                sheet->setFormat(row, column, format);
        } else if (r.isStart("col")) {
            bool okMin = false, okMax = false, okWidth = false;
            const int first = r.attribute("min").toInt(&okMin);
            const int last = r.attribute("max").toInt(&okMax);
            const double width = r.attribute("width").toDouble(&okWidth);
            if (okMin && okMax && okWidth && isTrue(r.attribute("customWidth"), false) && first >= 1 &&
                last >= first && last <= CellRange::kMaxColumn && width >= 0 && width <= 255) {
                // One col entry covers columns min to max; e.g. min 2 and max 4 set the width of
                // columns 2, 3 and 4.
                for (int c = first; c <= last; ++c)
                    sheet->setColumnWidth(c, width);
            }
        } else if (r.isStart("mergeCell")) {
            const CellRange range = CellRange::parse(r.attribute("ref"));
            // Ranges that span whole rows or whole columns are dropped.
            if (range.isValid() && !range.isWholeRows() && !range.isWholeColumns())
                sheet->addMerge(range);
        }
    }
    if (r.hasError())
        return fail(r.errorString());
    return true;
}

} // namespace

QString WorkbookReader::decodeText(const QString& text)
{
    // Escapes have the form _xHHHH_ with four hex digits: "a_x0041_b" gives "aAb". Text without
    // "_x" is returned as it is.
    int i = text.indexOf(QLatin1String("_x"));
    if (i < 0)
        return text;
    QString out;
    out.reserve(text.size());
    int from = 0;
    while (i >= 0) {
        // The closing '_' must sit six places after the start; anything else, such as "_x12_", is
        // kept as written and the search resumes one character further on.
        bool ok = i + 6 < text.size() && text.at(i + 6) == QLatin1Char('_');
        ushort code = 0;
        if (ok)
            code = text.midRef(i + 2, 4).toUShort(&ok, 16);
        if (ok) {
            out.append(text.midRef(from, i - from));
            out.append(QChar(code));
            // from marks the first character not yet copied to out; the tail after the last escape
            // is appended after the loop.
            from = i + 7;
            i = text.indexOf(QLatin1String("_x"), from);
        } else {
            i = text.indexOf(QLatin1String("_x"), i + 1);
        }
    }
    out.append(text.midRef(from));
    return out;
}

bool WorkbookReader::readFile(const QString& path, Workbook& book)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return read(&file, book);
}

bool WorkbookReader::read(QIODevice* device, Workbook& book)
{
    // Cleared first, so after a true result error is empty, and after false it holds the reason
    // from the step that stopped.
    error.clear();
    Package package(device);
    if (!package.open()) {
        error = QStringLiteral("not a workbook package");
        return false;
    }
    QByteArray data;

    // The workbook part named by the package relationships.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // A missing _rels/.rels gives empty data and keeps the default workbook part; an
    // officeDocument relationship with a usable target replaces it.
    if (!package.read(QStringLiteral("_rels/.rels"), &data, &error))
        return false;
    if (!data.isEmpty()) {
        QHash<QString, Relationship> rels;
        if (!readRelationships(data, QString(), &rels, &error))
            return false;
        for (const Relationship& rel : qAsConst(rels)) {
            if (rel.type.endsWith(QLatin1String("/officeDocument")) && !rel.target.isEmpty())
                workbookPart = rel.target;
        }
    }
    if (!package.has(workbookPart)) {
        error = QStringLiteral("the package holds no workbook");
        return false;
    }

    QVector<SheetEntry> entries;
    int activeTab = 0;
    if (!package.read(workbookPart, &data, &error))
        return false;
    {
        PartReader r(data);
        while (r.next()) {
            if (r.isStart("workbookView"))
                activeTab = r.attribute("activeTab").toInt();
            else if (r.isStart("sheet"))
                entries.append(SheetEntry{r.attribute("name"), r.relationId()});
        }
        if (r.hasError()) {
            error = r.errorString();
            return false;
        }
    }

    QHash<QString, Relationship> rels;
    // The workbook's relationships sit beside it, e.g. xl/_rels/workbook.xml.rels, and their
    // targets resolve against the workbook's folder.
    if (!package.read(relsOf(workbookPart), &data, &error))
        return false;
    if (!readRelationships(data, partFolder(workbookPart), &rels, &error))
        return false;

    QStringList strings;
    QVector<CellFormat> formats;
    // Shared strings and styles are read before any sheet, because readSheet resolves cells'
    // string and style indexes against them.
    for (const Relationship& rel : qAsConst(rels)) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
            if (!package.read(rel.target, &data, &error) || !readSharedStrings(data, &strings, &error))
                return false;
        } else if (rel.type.endsWith(QLatin1String("/styles"))) {
            if (!package.read(rel.target, &data, &error) || !readStyles(data, &formats, &error))
                return false;
        }
    }

    for (const SheetEntry& entry : qAsConst(entries)) {
        const auto rel = rels.constFind(entry.relationId);
        // Entries whose relationship is missing or names another kind of part are skipped, so only
        // worksheets become sheets.
        if (rel == rels.constEnd() || !rel->type.endsWith(QLatin1String("/worksheet")))
            continue;
        // appendSheet may change the listed name to make it valid and unique. The sheet is
        // appended before its part is read, so on a later failure the book keeps the sheets added
        // so far.
        Worksheet* sheet = book.appendSheet(entry.name);
        if (!package.read(rel->target, &data, &error))
            return false;
        if (!readSheet(data, strings, formats, sheet, &error))
            return false;
    }
    if (book.sheetCount() == 0) {
        error = QStringLiteral("the workbook has no worksheet");
        return false;
    }
    // A missing or non-numeric activeTab gives 0; an index past the sheets is ignored by
    // setActiveSheet, leaving the active sheet unchanged.
    book.setActiveSheet(activeTab);
    return true;
}
