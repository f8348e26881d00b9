#pragma once

#include "worksheet.h"

#include <QString>

#include <memory>
#include <vector>

// An in-memory workbook: an ordered list of sheets and the active one. Sheet names always satisfy
// what spreadsheet programs demand, so a saved workbook is never refused for its names.
class Workbook
{
public:
    static constexpr int kMaxSheetNameLength = 31;

    Workbook() = default;
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    int sheetCount() const { return int(sheets.size()); }
    // 0-based; null when out of range.
    Worksheet* sheet(int index) const;
    // Names compare ignoring case, as spreadsheet programs do.
    Worksheet* sheet(const QString& name) const;
    int indexOf(const Worksheet* sheet) const;

    // Appends a sheet; the name is made valid and unique first.
    Worksheet* appendSheet(const QString& name);
    // A new sheet "Sheet<n>" inserted before the active sheet; it becomes the active sheet.
    Worksheet* insertSheetBeforeActive();
    // Refuses to remove the only sheet.
    bool removeSheet(int index);

    int activeSheet() const { return active; }
    void setActiveSheet(int index);

    // Gives sheet the nearest valid name to wanted: forbidden characters become '_', the length is
    // cut to 31, an empty or reserved name becomes "Sheet", and a clash with another sheet gets a
    // " (2)", " (3)" ... suffix.
    void renameSheet(Worksheet* sheet, const QString& wanted);
    QString validSheetName(const QString& wanted, const Worksheet* self) const;
    static bool isValidSheetName(const QString& name);

private:
    std::vector<std::unique_ptr<Worksheet>> sheets;
    int active = 0;
};
