#include "suite/qtforms/qtforms.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "form_view.hpp"
#include "viewer.hpp"

namespace suite::qtforms {

using namespace suite::forms;

namespace {

// The Qt view of the program's forms, made by install() and handed to the forms layer and the
// host: the viewer of the windows, the modal loops, the common dialogs, the message boxes.
struct QtForms {
    QtModalHost modal;
    detail::QtViewer viewer{modal};
    QtDialogs dialogs;
    QtHost host;
};
// What install() made, until uninstall(). A program that never uninstalls leaves it to the end
// of the process: its windows may outlive any other static.
QtForms* g_installed = nullptr;

// Named so that install_qt_translations() finds, on the application, the one it put there.
constexpr char kQtTranslations[] = "suite_qt_translations";

// The file dialog's "Type" column comes from a context that Qt's own French catalogue does
// not have yet; its three words are given here.
class TypesDeFichiers : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        if (qstrcmp(source, "Folder") == 0) return QStringLiteral("Dossier");
        if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Lecteur");
        if (qstrcmp(source, "Unknown") == 0) return QStringLiteral("Inconnu");
        return {};
    }
};

}  // namespace

// --- public helpers ----------------------------------------------------------------------------

QColor to_qcolor(Color c) {
    c = resolve_color(c);
    return QColor(red_of(c), green_of(c), blue_of(c));
}

QFont to_qfont(const Font& f) {
    QFont q(QString::fromStdString(f.name));
    q.setPointSizeF(f.size > 0 ? f.size : 8.25);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikethrough);
    return q;
}

QWidget* widget_of(const Control& c) {
    auto* v = detail::view_of(c.form());
    return v ? v->widget(c) : nullptr;
}

QWidget* window_of(const Form& f) {
    auto* v = detail::view_of(f);
    return v ? v->window() : nullptr;
}

QtModalHost& qt_modal_host() {
    if (!g_installed) throw StepError("the Qt view of the forms is not installed");
    return g_installed->modal;
}

// --- install -----------------------------------------------------------------------------------

bool install_qt_translations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    if (app->findChild<QTranslator*>(kQtTranslations, Qt::FindDirectChildrenOnly)) return true;
    if (QLocale::system().language() != QLocale::French) return false;
    auto* t = new QTranslator(app);
    if (!t->load(QLocale::system(), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    t->setObjectName(kQtTranslations);
    QCoreApplication::installTranslator(t);
    QCoreApplication::installTranslator(new TypesDeFichiers(app));
    return true;
}

void install() {
    if (g_installed) return;
    install_qt_translations();
    // The forms' design font: without it here the system's fallback is much wider, and
    // captions laid out for it lose their last letters. Its metrics are Arial's.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    g_installed = new QtForms;
    set_viewer(&g_installed->viewer);
    set_modal_host(&g_installed->modal);
    set_dialogs(&g_installed->dialogs);
    set_host(&g_installed->host);
}

void uninstall() {
    if (!g_installed) return;
    for (Form* f : loaded_forms()) f->release_view();
    set_viewer(nullptr);
    set_modal_host(nullptr);
    set_dialogs(nullptr);
    set_host(nullptr);
    delete g_installed;
    g_installed = nullptr;
}

}  // namespace suite::qtforms
