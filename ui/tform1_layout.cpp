// The window's controls, built from the layout table: the labels and the
// plotting area painted on the window's surface, the widgets in tab order,
// and the shortcuts.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include "pendulum/qt/to_qt.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/ui/application.h"
#include "pendulum/ui/companionview.h"
#include "pendulum/ui/explorerview.h"
#include "pendulum/ui/readoutedit.h"
#include "pendulum/ui/surfacelabel.h"
#include "pendulum/ui/surfaceshape.h"
#include "pendulum/ui/tform1.h"

namespace pendulum {
namespace {

// DejaVu Sans Condensed stands in for the faces the layout was made with:
// its text widths match the layout's label sizes within two pixels. The pixel
// heights are the layout's.
QFont ToQFont(const LayoutFont& layoutFont)
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(layoutFont.pixelSize);
    font.setBold(layoutFont.bold);
    return font;
}

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A handler whose exceptions end in an error box rather than in Qt's event
// loop.
std::function<void()> Guarded(TForm1* form, void (TForm1::*handler)())
{
    return [form, handler] {
        try {
            (form->*handler)();
        } catch (...) {
            Application::ShowCurrentException();
        }
    };
}

}  // namespace

void TForm1::CreateControls()
{
    setWindowTitle(ToQString(kWindowCaption));
    setFont(ToQFont(kWindowFont));
    // Creation order decides the painting order of the labels and the shape,
    // and the tab order is the widgets' creation order.
    QWidget* previousInTabOrder = nullptr;
    ForEachControl([&](const LayoutControl& control) {
        QWidget* const widget = CreateControl(control);
        if (!widget)
            return;
        widget->setObjectName(ToQString(control.name));
        widget->setGeometry(ToQRect(control.box));
        widget->setFont(ToQFont(control.font));
        if (!TakesFocus(control.kind)) {
            widget->setFocusPolicy(Qt::NoFocus);
            return;
        }
        if (previousInTabOrder)
            setTabOrder(previousInTabOrder, widget);
        else
            firstInTabOrder_ = widget;
        previousInTabOrder = widget;
    });

    // Ctrl+C in a field with selected text still copies the text (the
    // field's own shortcut); otherwise it copies the plot.
    new QShortcut(QKeySequence::Save, this, this, Guarded(this, &TForm1::ChooseAndSavePlot));
    new QShortcut(QKeySequence::Copy, this, this, &TForm1::CopyPlot);
    new QShortcut(CompanionView::Shortcut(), this, this, &TForm1::ShowCompanion);
    new QShortcut(ExplorerView::Shortcut(), this, this, &TForm1::ShowExplorer);
    for (QLineEdit* edit : fieldsInReadingOrder_)
        edit->installEventFilter(this);
}

QWidget* TForm1::CreateControl(const LayoutControl& control)
{
    const QString name = ToQString(control.name);
    const auto button = [&](void (TForm1::*handler)()) {
        auto* push = new QPushButton(ToQString(control.text), this);
        if (control.color) {
            QPalette palette = push->palette();
            palette.setColor(QPalette::ButtonText, ToQColor(*control.color));
            push->setPalette(palette);
        }
        // Enter on a focused button clicks it; with no dialog around, no
        // button becomes the default, so Enter in a field clicks nothing.
        push->setAutoDefault(true);
        connect(push, &QPushButton::clicked, this, Guarded(this, handler));
        return push;
    };
    switch (control.kind) {
    case ControlKind::kLabel:
        new SurfaceLabel(name, ToQRect(control.box), ToQString(control.text), ToQFont(control.font),
                         ToQColor(control.color.value()), control.flow, this);
        return nullptr;
    case ControlKind::kPlotArea:
        plotArea_ = new SurfaceShape(name, ToQRect(control.box), ToQColor(control.color.value()),
                                     ToQColor(kPlotBorderColor), this);
        return nullptr;
    case ControlKind::kField: {
        const auto field = static_cast<std::size_t>(FieldOfControl(control.name).value());
        auto* edit = new QLineEdit(ToQString(kRunFields[field].defaultText), this);
        fieldsInReadingOrder_[field] = edit;
        return edit;
    }
    case ControlKind::kOmegaReadout:
    case ControlKind::kThetaReadout: {
        const Readout readout = control.kind == ControlKind::kOmegaReadout ? Readout::Omega : Readout::Theta;
        return readouts_[static_cast<std::size_t>(readout)] = new ReadoutEdit(this);
    }
    case ControlKind::kRunButton:
        return button(&TForm1::Button3Click);
    case ControlKind::kExitButton:
        return button(&TForm1::Button4Click);
    case ControlKind::kClearButton:
        return button(&TForm1::Button5Click);
    case ControlKind::kProgressBar:
        progressBar_ = new QProgressBar(this);
        progressBar_->setRange(0, 100);
        progressBar_->setValue(0);
        progressBar_->setTextVisible(false);
        return progressBar_;
    }
    return nullptr;
}

}  // namespace pendulum
