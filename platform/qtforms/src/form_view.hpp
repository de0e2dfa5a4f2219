// The view of one form: its window and a widget per control, kept in step with the models.
#pragma once
#include <QPointer>
#include <unordered_map>

#include "widgets.hpp"

namespace suite::qtforms::detail {

class QtFormView : public forms::FormView {
public:
    QtFormView(forms::Form& f, SharedSync sync);
    ~QtFormView() override;
    void control_added(forms::Control& c) override;
    void control_removed(forms::Control& c) override;
    void control_changed(forms::Control& c, forms::Prop p) override;
    QWidget* widget(const forms::Control& c) const {
        auto it = widgets_.find(&c);
        return it == widgets_.end() ? nullptr : it->second.data();
    }
    FormWindow* window() const { return window_; }

private:
    QWidget* client_of(forms::Control& c);
    QWidget* make_widget(forms::Control& c, QWidget* parent);
    void sync(forms::Control& c, forms::Prop p);
    void sync_form();
    forms::Form& form_;
    SharedSync sync_;
    QPointer<FormWindow> window_;
    std::unordered_map<const forms::Control*, QPointer<QWidget>> widgets_;
};

// The view of a form when the Qt view shows it, else nullptr.
inline QtFormView* view_of(const forms::Form& f) { return dynamic_cast<QtFormView*>(f.view()); }

}  // namespace suite::qtforms::detail
