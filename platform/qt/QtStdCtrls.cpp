// The Qt peers of the standard controls.
#include "platform/qt/QtStdCtrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <memory>

#include "platform/core/CodePage.h"
#include "platform/core/Guard.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtInputState.h"

namespace {

// The red component sits in the lowest byte, so 0x00FF8000 becomes red 0, green 128 and blue 255.
QColor qColor(TColor c) {
    const std::uint32_t rgb = ColorToRGB(c);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

// Values flow both ways between a control and its widget. The Sync methods push the control's
// state onto the widget, while the event filter here and the signal handlers of the derived peers
// report what the user does through the control's Do and UserSet methods.
class TQtPeer : public QObject, public TControlPeer {
public:
    // The peer keeps only a reference, so the control has to outlive it.
    TQtPeer(TStdControl& control, QWidget* widget) : FControl(control), FWidget(widget) {}
    ~TQtPeer() override {
        // The widget goes without a word to the control: no exit event from its destruction.
        for (QObject* o : FWatched) {
            // A watched part may be gone already, in which case its QPointer is null.
            if (o) o->removeEventFilter(this);
        }
        if (FWidget) {
            // The derived part of the peer is destroyed by now and the connected lambdas use its
            // members, so no signal of the dying widget may reach them.
            FWidget->disconnect();
            delete FWidget.data();
        }
    }

    QWidget* Widget() const { return FWidget; }

    void SyncBounds() override {
        if (!FWidget) return;
        const TRect& b = FControl.BoundsRect();
        FWidget->setGeometry(b.Left, b.Top, b.Width(), b.Height());
    }
    void SyncVisible() override {
        if (FWidget) FWidget->setVisible(FControl.Visible());
    }
    void SyncFont() override {
        if (!FWidget) return;
        const TFont& f = FControl.Font();
        QFont font(cpToQString(f.Name()));
        // QFont takes only positive point sizes; for zero or less the default size stays.
        if (f.Size() > 0) font.setPointSize(f.Size());
        font.setBold(f.Style() & fsBold);
        font.setItalic(f.Style() & fsItalic);
        font.setUnderline(f.Style() & fsUnderline);
        font.setStrikeOut(f.Style() & fsStrikeOut);
        FWidget->setFont(font);
        // Entry fields draw with Base and Text, a check box with Window and WindowText. Setting
        // both pairs lets one method serve every kind of widget.
        QPalette pal = FWidget->palette();
        pal.setColor(QPalette::Base, qColor(FControl.Color()));
        pal.setColor(QPalette::Window, qColor(FControl.Color()));
        pal.setColor(QPalette::Text, qColor(f.Color()));
        pal.setColor(QPalette::WindowText, qColor(f.Color()));
        FWidget->setPalette(pal);
    }
    void Repaint() override {
        if (FWidget) FWidget->update();
    }
    void SetFocus() override {
        if (FWidget) FWidget->setFocus(Qt::OtherFocusReason);
    }
    bool Focused() const override {
        if (!FWidget) return false;
        const QWidget* focus = QApplication::focusWidget();
        // Focus on a child of the widget counts as focus on the control.
        return focus && (focus == FWidget || FWidget->isAncestorOf(focus));
    }

protected:
    // Mouse and focus events of the widget and of its inner parts reach the control.
    void Watch(QObject* o, bool clicks) {
        if (!o) return;
        o->installEventFilter(this);
        FWatched.push_back(o);
        // The flag belongs to the whole peer, not to the watched object, so the last Watch call
        // decides it.
        FClicks = clicks;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        switch (event->type()) {
            // Focused() is asked again here because focus that moves to another part of the same
            // widget is no exit.
            case QEvent::FocusOut: {
                const auto* fe = static_cast<QFocusEvent*>(event);
                // A drop-down list's popup takes the focus without the user leaving.
                if (fe->reason() != Qt::PopupFocusReason && !Focused()) FControl.DoExit();
                break;
            }
            case QEvent::MouseButtonPress: {
                const auto* me = static_cast<QMouseEvent*>(event);
                const QPoint p = me->position().toPoint();
                FControl.DoMouseDown(QtMouseButton(me->button()), QtShiftState(me->modifiers(), me->buttons()), p.x(), p.y());
                break;
            }
            case QEvent::MouseMove: {
                const auto* me = static_cast<QMouseEvent*>(event);
                const QPoint p = me->position().toPoint();
                FControl.DoMouseMove(QtShiftState(me->modifiers(), me->buttons()), p.x(), p.y());
                break;
            }
            case QEvent::MouseButtonRelease: {
                const auto* me = static_cast<QMouseEvent*>(event);
                const QPoint p = me->position().toPoint();
                FControl.DoMouseUp(QtMouseButton(me->button()), QtShiftState(me->modifiers(), me->buttons()), p.x(), p.y());
                // The click comes after the mouse-up and for the left button only. A peer whose
                // widget has its own click signal passes false to Watch, or each click would count
                // twice.
                if (FClicks && me->button() == Qt::LeftButton) FControl.DoClick();
                break;
            }
            // Qt sends this event in place of the second press, so DoMouseDown is not called for
            // it, while the release that follows still arrives as usual.
            case QEvent::MouseButtonDblClick:
                FControl.DoDblClick();
                break;
            default:
                break;
        }
        // False lets the event travel on to the widget; the peer only listens.
        return false;
    }

    TStdControl& FControl;
    // The host widget owns this one as its Qt child and may delete it before the peer goes. The
    // pointer then turns null, which is why the methods test it first.
    QPointer<QWidget> FWidget;

private:
    std::vector<QPointer<QObject>> FWatched;
    bool FClicks = true;
};

class TQtEditPeer : public TQtPeer {
public:
    TQtEditPeer(TEdit& edit, QWidget* parent) : TQtPeer(edit, new QLineEdit(parent)), FEdit(edit) {
        auto* line = static_cast<QLineEdit*>(FWidget.data());
        line->setFrame(true);
        // The validator strips characters without a code-page byte as they are entered, so the
        // field and the control hold the same text. The line edit owns it as its QObject parent.
        line->setValidator(new TCodePageValidator(line));
        Watch(line, true);
        // textEdited is emitted for the user's changes but not for setText, so a sync is not
        // reported back as typing.
        QObject::connect(line, &QLineEdit::textEdited, this, [this](const QString& s) { FEdit.UserSetText(qStringToCp(s)); });
    }
    void SyncValue() override {
        auto* line = static_cast<QLineEdit*>(FWidget.data());
        if (!line) return;
        const QString text = cpToQString(FEdit.Text());
        // setText moves the cursor to the end and clears the undo history, so equal text is left
        // alone and a sync during typing does not disturb the user.
        if (line->text() == text) return;
        QSignalBlocker block(line);
        line->setText(text);
    }

private:
    TEdit& FEdit;
};

class TQtCheckBoxPeer : public TQtPeer {
public:
    TQtCheckBoxPeer(TCheckBox& box, QWidget* parent) : TQtPeer(box, new QCheckBox(parent)), FBox(box) {
        auto* check = static_cast<QCheckBox*>(FWidget.data());
        // The widget's own click signal says what happened; the filter adds no second click.
        Watch(check, false);
        // setChecked does not emit clicked, so only real clicks arrive here. The new state is
        // stored before DoClick, so that whatever the click runs already reads it.
        QObject::connect(check, &QCheckBox::clicked, this, [this](bool checked) {
            FBox.UserSetChecked(checked);
            FBox.DoClick();
        });
        // The height the widget asks for with the control's caption and font.
        SyncFont();
        SyncValue();
        const TRect& b = box.BoundsRect();
        // Only the height follows the widget; position and width stay the control's. The two syncs
        // above must come first, because sizeHint() depends on the font and caption.
        box.SetBounds(b.Left, b.Top, b.Width(), check->sizeHint().height());
    }
    void SyncValue() override {
        auto* check = static_cast<QCheckBox*>(FWidget.data());
        if (!check) return;
        QSignalBlocker block(check);
        check->setText(cpToQString(FBox.Caption()));
        check->setChecked(FBox.Checked());
        // Caption left and box right is the right-to-left arrangement of the widget.
        check->setLayoutDirection(FBox.Alignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    }

private:
    TCheckBox& FBox;
};

class TQtComboBoxPeer : public TQtPeer {
public:
    TQtComboBoxPeer(TComboBox& box, QWidget* parent) : TQtPeer(box, new QComboBox(parent)), FBox(box) {
        auto* combo = static_cast<QComboBox*>(FWidget.data());
        combo->setEditable(true);
        // Otherwise pressing Return would add the typed text to the widget's list, which would
        // then differ from the control's Items.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->setValidator(new TCodePageValidator(combo->lineEdit()));
        Watch(combo, true);
        // Mouse events over the text go to the inner line edit and not to the combo box, so both
        // are watched.
        Watch(combo->lineEdit(), true);
        QObject::connect(combo, &QComboBox::editTextChanged, this, [this](const QString& s) { FBox.UserSetText(qStringToCp(s)); });
        SyncFont();
        SyncValue();
        const TRect& b = box.BoundsRect();
        box.SetBounds(b.Left, b.Top, b.Width(), combo->sizeHint().height());
    }
    void SyncValue() override {
        auto* combo = static_cast<QComboBox*>(FWidget.data());
        if (!combo) return;
        // editTextChanged also fires for changes made by code. Unblocked, the steps below would
        // write passing states, such as the empty text after clear(), into the control.
        QSignalBlocker block(combo);
        QStringList items;
        for (int i = 0; i < FBox.Items().Count(); ++i) items << cpToQString(FBox.Items().Strings(i));
        QStringList current;
        for (int i = 0; i < combo->count(); ++i) current << combo->itemText(i);
        // An unchanged list is not refilled, which keeps the widget's current item.
        if (current != items) {
            combo->clear();
            combo->addItems(items);
        }
        // The text comes last because refilling overwrites it. With items "10" and "12" and the
        // text "11", addItems leaves "10" in the field and setEditText then brings back "11".
        const QString text = cpToQString(FBox.Text());
        if (combo->currentText() != text) combo->setEditText(text);
    }

private:
    TComboBox& FBox;
};

class TQtMemoPeer : public TQtPeer {
public:
    TQtMemoPeer(TMemo& memo, QWidget* parent) : TQtPeer(memo, new QPlainTextEdit(parent)), FMemo(memo) {
        auto* edit = static_cast<QPlainTextEdit*>(FWidget.data());
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        Watch(edit, true);
        // In a scroll area the viewport receives the mouse events, while the focus events go to
        // the edit itself.
        Watch(edit->viewport(), true);
        QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this] {
            auto* e = static_cast<QPlainTextEdit*>(FWidget.data());
            // Removing characters emits textChanged again. The flag makes that nested call return,
            // so the memo gets one report, with the remaining text.
            if (!e || FDropping) return;
            DropCharactersWithoutByte(*e);
            FMemo.UserSetText(qStringToCp(e->toPlainText()));
        });
    }
    void SyncValue() override {
        auto* edit = static_cast<QPlainTextEdit*>(FWidget.data());
        if (!edit) return;
        QStringList lines;
        for (int i = 0; i < FMemo.Lines().Count(); ++i) lines << cpToQString(FMemo.Lines().Strings(i));
        const QString text = lines.join(QLatin1Char('\n'));
        // toPlainText() also separates lines with '\n', so the two compare directly. Setting equal
        // text would needlessly reset the cursor and the undo history.
        if (edit->toPlainText() == text) return;
        QSignalBlocker block(edit);
        edit->setPlainText(text);
    }

private:
    // Typed, pasted or dropped characters the code page lacks leave the widget at once (a
    // plain-text edit takes no validator), so that it shows what the memo holds.
    void DropCharactersWithoutByte(QPlainTextEdit& e) {
        const QString text = e.toPlainText();   // one character per document position
        QTextCursor c(e.document());
        bool editing = false;
        TRestore<bool> dropping(FDropping, true);
        // Going backwards keeps the positions still to be visited valid. In "éaé" the character at
        // 2 goes first, and the one at 0 has not moved.
        for (qsizetype i = text.size(); i-- > 0;) {
            if (UnicodeToCodePage(text[i].unicode()) >= 0) continue;
            // Joining the previous edit block makes the removal part of the same undo step as the
            // typing. The block is opened only once there is something to remove, and is closed
            // below on the same condition.
            if (!editing) c.joinPreviousEditBlock();
            editing = true;
            c.setPosition(static_cast<int>(i));
            c.setPosition(static_cast<int>(i + 1), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        if (editing) c.endEditBlock();
    }

    TMemo& FMemo;
    bool FDropping = false;
};

// Gives null when the parent is no TQtWindowControl, when its widget is gone, or when the control
// is of a kind not listed here. The host becomes the Qt parent of the new widget.
std::unique_ptr<TControlPeer> makePeer(TStdControl& control, TControl& parent) {
    auto* window = dynamic_cast<TQtWindowControl*>(&parent);
    QWidget* host = window ? window->Widget() : nullptr;
    if (!host) return nullptr;
    if (auto* edit = dynamic_cast<TEdit*>(&control)) return std::make_unique<TQtEditPeer>(*edit, host);
    if (auto* box = dynamic_cast<TCheckBox*>(&control)) return std::make_unique<TQtCheckBoxPeer>(*box, host);
    if (auto* combo = dynamic_cast<TComboBox*>(&control)) return std::make_unique<TQtComboBoxPeer>(*combo, host);
    if (auto* memo = dynamic_cast<TMemo*>(&control)) return std::make_unique<TQtMemoPeer>(*memo, host);
    return nullptr;
}

}  // namespace

void InstallQtControlPeers() { SetControlPeerFactory(makePeer); }

QWidget* QtControlWidget(const TStdControl& control) {
    // The cast gives null both for a missing peer and for a peer of another kind.
    const auto* peer = dynamic_cast<const TQtPeer*>(control.Peer());
    return peer ? peer->Widget() : nullptr;
}
