/*
 * Provides a labelled input that shows either a line edit or an option list, never both; which one
 * is shown is the mode, and every reader and writer branches on it. Numbers are read from the text
 * in the item's base or a given one. A minimum and maximum mark the line edit red when broken, and
 * typed characters that pass the maximum are cut. An optional check box enables or disables both
 * editors. Each change is reported through editChanged with the option index, or -1 for the line
 * edit; the programmatic counter keeps text set by code from being trimmed.
 */
#include "edititem.h"

#include "optioncombobox.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <limits>

namespace {

// Smallest editor size; fitEditors grows it for larger fonts and longer options.
constexpr int kEditorWidth = 140;
constexpr int kEditorHeight = 23;
constexpr int kOptionRowHeight = 22;
// Smallest size of the two-row layout, applied in sizeHint.
constexpr int kTwoRowWidth = 185;
constexpr int kTwoRowHeight = 50;
// The two rows sit close together so that a name and an editor of the usual desktop font still
// fit the item's given height; the sides keep the style's margin between neighbouring items.
constexpr int kTwoRowVerticalMargin = 3;
constexpr int kTwoRowSpacing = 2;

// Qt's readers: base 16 accepts a leading "0x", unsigned reads refuse a sign, an empty text never reads.
bool readUnsigned(const QString& text, int base, quint64& value)
{
    bool ok = false;
    value = text.toULongLong(&ok, base);
    return ok;
}

bool readSigned(const QString& text, int base, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok, base);
    return ok;
}

} // namespace

EditItem::EditItem(int eid, int orientation, QWidget* parent) : QWidget(parent), itemEid(eid)
{
    build(orientation);
}

// Each constructor builds the widgets first, since the setters below use nameLabel, unitLabel and
// combo.
EditItem::EditItem(int eid, const QString& name, int orientation, QWidget* parent)
    : QWidget(parent), itemEid(eid)
{
    build(orientation);
    nameLabel->setText(name);
}

EditItem::EditItem(int eid, const QString& name, const QString& unit, int orientation, QWidget* parent)
    : QWidget(parent), itemEid(eid)
{
    build(orientation);
    nameLabel->setText(name);
    unitLabel->setText(unit);
}

EditItem::EditItem(int eid, const QString& name, const QStringList& items, int orientation, QWidget* parent)
    : QWidget(parent), itemEid(eid)
{
    build(orientation);
    nameLabel->setText(name);
    addItems(items);
}

EditItem::EditItem(int eid, const QString& name, const QString& unit, const QStringList& items,
                   int orientation, QWidget* parent)
    : QWidget(parent), itemEid(eid)
{
    build(orientation);
    nameLabel->setText(name);
    unitLabel->setText(unit);
    addItems(items);
}

EditItem::~EditItem() = default;

QComboBox* EditItem::comboBox() const
{
    return combo;
}

void EditItem::build(int orientation)
{
    // Starts in line-edit mode, with the edit shown and the list hidden, because isOptionMode
    // reads the mode from the edit's hidden flag.
    checkBox = new QCheckBox(this);
    checkBox->setVisible(false);
    nameLabel = new QLabel(this);
    edit = new QLineEdit(this);
    edit->setVisible(true);
    combo = new OptionComboBox(kOptionRowHeight, this);
    combo->setMaxVisibleItems(8);
    combo->setVisible(false);
    unitLabel = new QLabel(this);
    fitEditors();

    // Qt::Vertical puts the check box and name above the editors and unit; any other value lays
    // them all out in one row.
    if (orientation == Qt::Vertical) {
        auto* top = new QHBoxLayout;
        top->addWidget(checkBox);
        top->addWidget(nameLabel);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(edit);
        bottom->addWidget(combo);
        bottom->addWidget(unitLabel);
        auto* rows = new QVBoxLayout(this);
        QMargins margins = rows->contentsMargins();
        margins.setTop(kTwoRowVerticalMargin);
        margins.setBottom(kTwoRowVerticalMargin);
        rows->setContentsMargins(margins);
        rows->setSpacing(kTwoRowSpacing);
        rows->addLayout(top);
        rows->addLayout(bottom);
        // Fixed at the size hint, which is the given size unless the texts need more.
        twoRows = true;
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        auto* caption = new QHBoxLayout;
        caption->addWidget(checkBox);
        caption->addWidget(nameLabel);
        auto* editors = new QHBoxLayout;
        editors->addWidget(edit);
        editors->addWidget(combo);
        editors->addWidget(unitLabel);
        auto* row = new QHBoxLayout(this);
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 0, 0);
        row->addLayout(caption);
        row->addLayout(editors);
        row->addStretch();
    }

    connect(checkBox, &QCheckBox::clicked, this, &EditItem::setChecked);
    // Fires for changes made by code as well as for typing, which is why setText and the others
    // raise programmatic around their edits.
    connect(edit, &QLineEdit::textChanged, this, &EditItem::onEditChanged);
    // currentIndexChanged(const QString&) is obsolete; the current text gives the same report.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { onEditChanged(combo->currentText()); });
}

// Example: a natural hint of 170 by 44 becomes 185 by 50, and one of 200 by 44 becomes 200 by 50.
QSize EditItem::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    return twoRows ? natural.expandedTo(QSize(kTwoRowWidth, kTwoRowHeight)) : natural;
}

QSize EditItem::minimumSizeHint() const
{
    // Equal to the size hint in two-row mode, so layouts cannot squeeze the item below it.
    return twoRows ? sizeHint() : QWidget::minimumSizeHint();
}

void EditItem::changeEvent(QEvent* event)
{
    // A new font or style changes the editors' own hints, so their fixed sizes are worked out
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitEditors();
    QWidget::changeEvent(event);
}

void EditItem::fitEditors()
{
    // The given editor size was chosen for a smaller font: the editors keep it where their text
    // fits and grow only as far as the font and the longest option need.
    const int height = qMax(kEditorHeight, qMax(edit->sizeHint().height(), combo->sizeHint().height()));
    edit->setFixedSize(kEditorWidth, height);
    combo->setFixedSize(qMax(kEditorWidth, combo->widthForOptions()), height);
    unitLabel->setFixedHeight(height);
}

bool EditItem::isOptionMode() const
{
    // isHidden is true only when the edit was hidden explicitly, so the mode holds while the item
    // itself is hidden.
    return edit->isHidden();
}

void EditItem::showOptions(bool options)
{
    edit->setVisible(!options);
    combo->setVisible(options);
}

int EditItem::resolveBase(int requested) const
{
    // A base of 0 means the item's own base, set by setBase or the range setters.
    return requested == 0 ? numberBase : requested;
}

void EditItem::setEid(int eid)
{
    itemEid = eid;
}

int EditItem::eid() const
{
    return itemEid;
}

void EditItem::setBase(int base)
{
    numberBase = base;
}

int EditItem::base() const
{
    return numberBase;
}

void EditItem::setName(const QString& name)
{
    nameLabel->setText(name);
}

QString EditItem::name() const
{
    return nameLabel->text();
}

void EditItem::setUnit(const QString& unit)
{
    unitLabel->setText(unit);
}

QString EditItem::unit() const
{
    return unitLabel->text();
}

QString EditItem::text() const
{
    return isOptionMode() ? combo->currentText() : edit->text();
}

QString EditItem::textWithUnit() const
{
    return text() + QLatin1Char(' ') + unit();
}

QString EditItem::toHexText(int base, int bits) const
{
    const int b = resolveBase(base);
    quint64 value = 0;
    // Text that does not read in base b counts as 0.
    if (!readUnsigned(text(), b, value))
        value = 0;
    // With bits -1 the value is shown unpadded and anything above 32 bits becomes 0; for example,
    // 0x1FFFFFFFF gives 0x0.
    if (bits == -1) {
        if (value > 0xFFFFFFFFull)
            value = 0;
        return QStringLiteral("0x") + QString::number(value, 16).toUpper();
    }
    // Otherwise the value is masked to bits and padded to whole hex digits. For example, 255 with
    // 12 bits gives 0x0FF and with 4 bits gives 0xF. Bits 0 or less give 0x0, and 64 or more are
    // not masked.
    if (bits <= 0)
        value = 0;
    else if (bits < 64)
        value &= (quint64(1) << bits) - 1;
    const int digits = bits > 0 ? (bits + 3) / 4 : 0;
    QString hex = QString::number(value, 16).toUpper();
    if (hex.size() < digits)
        hex = QString(digits - hex.size(), QLatin1Char('0')) + hex;
    return QStringLiteral("0x") + hex;
}

int EditItem::toInt(int base) const
{
    qint64 value = 0;
    // A value outside int's range counts as unreadable. Option mode then falls back to the
    // selected index, so an option Off at index 2 gives 2; line-edit mode gives 0.
    if (readSigned(text(), resolveBase(base), value) && value >= std::numeric_limits<int>::min() &&
        value <= std::numeric_limits<int>::max())
        return int(value);
    return isOptionMode() ? combo->currentIndex() : 0;
}

uint EditItem::toUInt(int base) const
{
    quint64 value = 0;
    // Unsigned reading refuses a sign, so -1 gives 0, as does anything above uint's range.
    if (readUnsigned(text(), resolveBase(base), value) && value <= std::numeric_limits<uint>::max())
        return uint(value);
    return 0;
}

qint64 EditItem::toLongLong(int base) const
{
    qint64 value = 0;
    return readSigned(text(), resolveBase(base), value) ? value : 0;
}

quint64 EditItem::toULongLong(int base) const
{
    quint64 value = 0;
    return readUnsigned(text(), resolveBase(base), value) ? value : 0;
}

float EditItem::toFloat() const
{
    // In base 16 the text is read as a whole number within int's range, so 0x10 gives 16.0; in any
    // other base it is read as a decimal float.
    if (numberBase == 16) {
        qint64 value = 0;
        if (readSigned(text(), 16, value) && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max())
            return float(int(value));
        return 0.0f;
    }
    bool ok = false;
    const float value = text().toFloat(&ok);
    return ok ? value : 0.0f;
}

void EditItem::setText(const QString& text)
{
    if (!isOptionMode()) {
        // The counter marks the change as made by code, so onEditChanged does not trim it;
        // validity is refreshed right after.
        ++programmatic;
        edit->setText(text);
        --programmatic;
        updateValidity();
        return;
    }
    // The list is made fixed first, so free text from an earlier call does not stay. The text is
    // matched exactly first, then read as a decimal index, and otherwise shown as free text.
    // Example with options 0 and 5: 5 selects index 1 by its text, 1 selects index 1 as a number,
    // and 7 becomes free text.
    combo->setEditable(false);
    const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        combo->setCurrentIndex(found);
        return;
    }
    bool ok = false;
    const int index = text.toInt(&ok, 10);
    if (ok && index >= 0 && index < combo->count()) {
        combo->setCurrentIndex(index);
        return;
    }
    combo->setEditable(true);
    combo->setEditText(text);
}

void EditItem::setValue(int value)
{
    // In option mode the value is an index; otherwise it is written in decimal, whatever the
    // item's base.
    if (isOptionMode()) {
        combo->setCurrentIndex(value);
        return;
    }
    ++programmatic;
    edit->setText(QString::number(value));
    --programmatic;
    updateValidity();
}

void EditItem::addItem(const QString& text)
{
    addItems(QStringList{text});
}

void EditItem::addItems(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    // The options go in while the line edit is still shown: the list's report of its first option
    // is a line-edit report (index -1), so loading or reloading a list never looks like a choice
    // of option 0 to the item's links. The line edit's text was not typed, so it is not trimmed.
    ++programmatic;
    combo->addItems(texts);
    --programmatic;
    fitEditors();
    if (combo->count() > 0)
        showOptions(true);
}

int EditItem::count() const
{
    return isOptionMode() ? combo->count() : 0;
}

void EditItem::setCurrentIndex(int index)
{
    // Ignored in line-edit mode; making the list fixed again drops free text left by setText.
    if (!isOptionMode())
        return;
    combo->setEditable(false);
    combo->setCurrentIndex(index);
}

int EditItem::currentIndex() const
{
    if (isOptionMode())
        return combo->currentIndex();
    // In line-edit mode the text is read as an unsigned number in the item's base, so 12 in base
    // 16 gives 18; unreadable text gives 0.
    quint64 value = 0;
    if (readUnsigned(edit->text(), numberBase, value))
        return int(value);
    return 0;
}

QString EditItem::itemText(int index) const
{
    return isOptionMode() ? combo->itemText(index) : QString();
}

int EditItem::itemValue(int index, int base) const
{
    // Gives -1 in line-edit mode, and 0 both for an option that does not read as a number and for
    // an option 0.
    if (!isOptionMode())
        return -1;
    qint64 value = 0;
    if (readSigned(combo->itemText(index), resolveBase(base), value) &&
        value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return int(value);
    return 0;
}

void EditItem::setItemsEnabled(bool enabled)
{
    // Only a QStandardItemModel, QComboBox's default model, lets rows be disabled here; any other
    // model is left alone.
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    if (!model)
        return;
    for (int i = 0; i < model->rowCount(); ++i) {
        QStandardItem* row = model->item(i);
        if (!row)
            continue;
        row->setEnabled(enabled);
        row->setForeground(QBrush(enabled ? Qt::black : Qt::gray));
    }
}

void EditItem::setItemEnabled(int index, bool enabled)
{
    if (index < 0 || index >= count())
        return;
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    if (!model)
        return;
    // Moves the selection off an option about to be disabled: from index 0 to 1 when there are two
    // or more options, and from any other index to 0.
    if (!enabled && combo->currentIndex() == index)
        combo->setCurrentIndex(index == 0 && combo->count() >= 2 ? 1 : 0);
    QStandardItem* row = model->item(index);
    if (!row)
        return;
    row->setEnabled(enabled);
    row->setForeground(QBrush(enabled ? Qt::black : Qt::gray));
}

void EditItem::setCheckable(bool checkable)
{
    checkBox->setVisible(checkable);
}

bool EditItem::isCheckable() const
{
    return !checkBox->isHidden();
}

bool EditItem::isChecked() const
{
    return checkBox->isChecked();
}

void EditItem::setChecked(bool checked)
{
    checkBox->setChecked(checked);
    // Both editors follow the box, whichever one is shown.
    edit->setEnabled(checked);
    combo->setEnabled(checked);
}

void EditItem::clear()
{
    // Back to line-edit mode before the editors change, so their reports are line-edit reports; a
    // text left in the line edit is not trimmed, as no one typed it.
    ++programmatic;
    showOptions(false);
    combo->clear();
    edit->clear();
    --programmatic;
    fitEditors();
}

void EditItem::setMinimum(const QString& min, int base)
{
    // The base given here becomes the item's base for every later read, not just for the bound.
    minText = min;
    hasMin = true;
    numberBase = base;
    updateValidity();
}

void EditItem::setMaximum(const QString& max, int base)
{
    maxText = max;
    hasMax = true;
    numberBase = base;
    updateValidity();
}

void EditItem::setRange(const QString& min, const QString& max, int base)
{
    setMinimum(min, base);
    setMaximum(max, base);
}

void EditItem::setValidator(const QValidator* validator)
{
    edit->setValidator(validator);
}

bool EditItem::checkMinimum() const
{
    if (isOptionMode() || !hasMin)
        return true;
    const QString value = edit->text();
    // Base 10 compares doubles so signs and fractions count, and -2.5 passes a minimum of -3;
    // other bases compare unsigned readings. Empty or unreadable text fails.
    if (numberBase == 10) {
        bool okValue = false;
        bool okBound = false;
        const double v = value.toDouble(&okValue);
        const double bound = minText.toDouble(&okBound);
        return okValue && okBound && v >= bound;
    }
    quint64 v = 0;
    quint64 bound = 0;
    if (!readUnsigned(value, numberBase, v) || !readUnsigned(minText, numberBase, bound))
        return false;
    return v >= bound;
}

bool EditItem::checkMaximum() const
{
    if (isOptionMode() || !hasMax)
        return true;
    QString value = edit->text();
    // A lone minus sign or 0x, as typed mid-entry, counts as zero, so the first character is not
    // cut away; - passes a maximum of 100.
    if (value == QLatin1String("-"))
        value = QStringLiteral("-0");
    if (numberBase == 10) {
        bool okValue = false;
        bool okBound = false;
        const double v = value.toDouble(&okValue);
        const double bound = maxText.toDouble(&okBound);
        return okValue && okBound && bound >= v;
    }
    if (value == QLatin1String("0x"))
        value = QStringLiteral("0x00");
    quint64 v = 0;
    quint64 bound = 0;
    if (!readUnsigned(value, numberBase, v) || !readUnsigned(maxText, numberBase, bound))
        return false;
    return bound >= v;
}

void EditItem::updateValidity()
{
    const bool minOk = checkMinimum();
    const bool maxOk = checkMaximum();
    valid = minOk && maxOk;
    // Setting a style sheet, even the same one, polishes the edit again.
    const QString style = isEnabled() && !valid ? QStringLiteral("border: 2px solid red;") : QString();
    if (edit->styleSheet() != style)
        edit->setStyleSheet(style);
}

bool EditItem::isValid() const
{
    // The option list always counts as valid; range checks concern the line edit only.
    return isOptionMode() ? true : valid;
}

void EditItem::trimToMaximum()
{
    // Blocks the edit's signals so the cuts do not re-enter onEditChanged.
    const QSignalBlocker blocker(edit);
    int cursor = edit->cursorPosition();
    int firstCut = -1;
    QString value = edit->text();
    // Cuts the character before the cursor until the text fits or is empty. Example with maximum
    // 100: typing 9 after the 1 of 100 gives 1900 with the cursor at 2. The 9 at position 1 is
    // cut, leaving 100 with the cursor back at 1.
    while (!value.isEmpty() && !checkMaximum()) {
        const int at = cursor > 0 ? cursor - 1 : 0;
        value.remove(at, 1);
        if (firstCut < 0)
            firstCut = at;
        edit->setText(value);
        // Setting the text puts the cursor at the end: later cuts come from the end.
        cursor = value.size();
    }
    if (firstCut >= 0)
        edit->setCursorPosition(qMin(firstCut, value.size()));
}

void EditItem::onEditChanged(const QString& text)
{
    // Option mode reports the selected index. List loads and clears run while the edit is shown,
    // so they take the branch below and report -1.
    if (isOptionMode()) {
        emit editChanged(this, text, combo->currentIndex());
        return;
    }
    if (isEnabled()) {
        // Only typing is trimmed, since changes made by code raise programmatic; a disabled item
        // neither trims nor refreshes its border.
        if (programmatic == 0 && !checkMaximum())
            trimToMaximum();
        updateValidity();
    }
    emit editChanged(this, edit->text(), -1);
}
