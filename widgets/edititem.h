#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QValidator;
class OptionComboBox;

// The editor of one value (a register item, a test setting, an address field): optional check box,
// name label, a line edit or an option list, and a unit label. Every change is reported by
// editChanged; the item is in option mode exactly while its line edit is hidden.
class EditItem : public QWidget
{
    Q_OBJECT
public:
    EditItem(int eid, int orientation, QWidget* parent = nullptr);
    EditItem(int eid, const QString& name, int orientation, QWidget* parent = nullptr);
    EditItem(int eid, const QString& name, const QString& unit, int orientation, QWidget* parent = nullptr);
    EditItem(int eid, const QString& name, const QStringList& items, int orientation,
             QWidget* parent = nullptr);
    EditItem(int eid, const QString& name, const QString& unit, const QStringList& items, int orientation,
             QWidget* parent = nullptr);
    ~EditItem() override;

    void setEid(int eid);
    int eid() const;
    void setBase(int base);
    int base() const;
    void setName(const QString& name);
    QString name() const;
    void setUnit(const QString& unit);
    QString unit() const;

    QString text() const;
    QString textWithUnit() const;
    QString toHexText(int base, int bits) const;
    int toInt(int base = 10) const;
    uint toUInt(int base) const;
    qint64 toLongLong(int base) const;
    quint64 toULongLong(int base) const;
    float toFloat() const;
    void setText(const QString& text);
    void setValue(int value);

    void addItem(const QString& text);
    // A whole list in one call: the editor is sized for its longest option once.
    void addItems(const QStringList& texts);
    int count() const;
    void setCurrentIndex(int index);
    int currentIndex() const;
    QString itemText(int index) const;
    int itemValue(int index, int base) const;
    void setItemsEnabled(bool enabled);
    void setItemEnabled(int index, bool enabled);

    void setCheckable(bool checkable);
    bool isCheckable() const;
    bool isChecked() const;

    void setMinimum(const QString& min, int base);
    void setMaximum(const QString& max, int base);
    void setRange(const QString& min, const QString& max, int base);
    void setValidator(const QValidator* validator);
    bool checkMinimum() const;
    bool checkMaximum() const;
    void updateValidity();
    bool isValid() const;

    // The editors, for layout tweaks and tests; ownership stays with the item.
    QLineEdit* lineEdit() const { return edit; }
    // The option list; its popup is made when it first opens.
    QComboBox* comboBox() const;
    bool isOptionMode() const;

    // The two-row item is fixed at this size: the given size, grown where its texts need more.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void editChanged(EditItem* item, QString text, int index);

public slots:
    void onEditChanged(const QString& text);
    void setChecked(bool checked);
    void clear();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build(int orientation);
    void fitEditors();
    void showOptions(bool options);
    int resolveBase(int requested) const;
    // Drops characters of typed input until the maximum holds, as if each removal were retyped.
    void trimToMaximum();

    QCheckBox* checkBox = nullptr;
    QLabel* nameLabel = nullptr;
    QLineEdit* edit = nullptr;
    OptionComboBox* combo = nullptr;
    QLabel* unitLabel = nullptr;
    bool twoRows = false;
    int itemEid = 0;
    bool hasMin = false;
    bool hasMax = false;
    QString minText;
    QString maxText;
    int numberBase = 10;
    bool valid = false;
    // Set while the program writes the value: only typed input is trimmed to the maximum.
    int programmatic = 0;
};
