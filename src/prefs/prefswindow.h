#pragma once
// The preferences window: one column of fields and boxes, one per preference
// (prefsfields.h), a logo drop well and a button that opens the data folder.
// Nothing is written while it is open; closing writes every key, saves the
// store once, chooses the logo again unless a PNG was dropped and redraws the
// main window. One window at a time; it is deleted when it closes.

#include "prefs/logodrop.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QMimeData;
class QPushButton;

namespace tessaly {

class LabelClass;
struct PrefField;

// The drop well: takes a dropped PNG file or picture and paints the preview,
// or the placeholder while there is none.
class DropWell : public QWidget
{
    Q_OBJECT
public:
    explicit DropWell(QWidget *parent);

signals:
    void dropped(const QMimeData *mime);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class PrefsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize ContentSize{224, 747};

    // The open window, or a new one (filled from the store) when none is open.
    static PrefsWindow *instance();
    static bool exists();
    // The Preferences command: show it, bring it to the front.
    static void showPrefs();

    ~PrefsWindow() override;

    // The preview of the last accepted drop, and the Base64 PNG text of the
    // last dropped PNG file (empty until one is dropped in this window).
    QImage dropImage;
    QString s;

    // Controls, in creation order.
    LabelClass *Label2 = nullptr;
    QLineEdit *AEframerate = nullptr;
    QLineEdit *AEduration = nullptr;
    QCheckBox *AErandom = nullptr;
    LabelClass *Label5 = nullptr;
    LabelClass *Label3 = nullptr;
    QLineEdit *logoIndex = nullptr;
    LabelClass *Label1 = nullptr;
    LabelClass *LabelClass1 = nullptr;
    DropWell *dropLogoCanvas = nullptr;
    QCheckBox *FullCursor = nullptr;
    LabelClass *LabelClass4 = nullptr;
    QWidget *Line1 = nullptr;
    QCheckBox *halfTilePos = nullptr;
    LabelClass *LabelClass5 = nullptr;
    LabelClass *LabelClass6 = nullptr;
    LabelClass *LabelClass7 = nullptr;
    QLineEdit *CustomColour = nullptr;
    LabelClass *LabelClass8 = nullptr;
    QLineEdit *maskOffset = nullptr;
    LabelClass *LabelClass10 = nullptr;
    QCheckBox *gridStats = nullptr;
    LabelClass *LabelClass11 = nullptr;
    LabelClass *LabelClass15 = nullptr;
    QCheckBox *omitWeight = nullptr;
    QCheckBox *logoCenPref = nullptr;
    LabelClass *LabelClass16 = nullptr;
    LabelClass *LabelClass2 = nullptr;
    QLineEdit *rasterSize = nullptr;
    LabelClass *LabelClass17 = nullptr;
    QCheckBox *BRCursor = nullptr;
    QPushButton *OpenPrefsBTN = nullptr;
    QCheckBox *halfTileCol = nullptr;
    LabelClass *LabelClass18 = nullptr;

    // Handlers.
    void dropLogoCanvas_DropObject(const QMimeData *mime);
    void omitWeight_ValueChanged();
    void OpenPrefsBTN_Pressed();
    // A dropped PNG file: read once, then preview and logo.
    void DropCode(const QString &path);
    void ConvertPicture(const LogoPicture &logo);

    // Test hook: answers the weight warning in place of the main window's
    // statsWarning; an empty function restores it.
    static void setWeightWarningHook(std::function<bool()> hook);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PrefsWindow();
    void CreateControls();
    void Event_Opening();
    void Event_Closing();
    // A number field's edit ended: refuse a value outside its range.
    void fieldEditEnded(QLineEdit *field);
    QLineEdit *textField(const PrefField &field) const;
    QCheckBox *checkBox(const PrefField &field) const;

    QHash<QLineEdit *, QString> m_accepted; // last accepted text per field; a text field's as opened
    bool m_closing = false;
};

} // namespace tessaly
