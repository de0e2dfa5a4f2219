/*
 * Keeps a grid of text cells in one row-major vector along with per-column width and alignment and
 * per-row height, so every accessor indexes `cells_` as `r * cols_ + c`. Changing the row or
 * column count rebuilds that vector and keeps the overlapping cells. Cursor and selection indices
 * are clamped after each resize. Setters validate their indices and throw `StepError`, then call
 * `notify` with the property group they touched.
 */
#include <algorithm>

#include "suite/forms/form.hpp"

namespace suite::forms {

FlexGrid::FlexGrid(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::FlexGrid, std::move(n), i, c) {
    back_ = syscolor::Window;
    fore_ = syscolor::WindowText;
    // Called with empty size vectors here, so nothing is carried over and every cell starts empty.
    resize_cells();
}

void FlexGrid::resize_cells() {
    std::vector<std::string> cells(std::size_t(rows_) * std::size_t(cols_));
    // The old column count is read from `col_width_` because `cols_` already holds the new value.
    // With 3 old columns, cell (1,2) sits at index 5.
    int old_cols = int(col_width_.size()), old_rows = int(row_height_.size());
    for (int r = 0; r < std::min(rows_, old_rows); ++r)
        for (int c = 0; c < std::min(cols_, old_cols); ++c)
            cells[std::size_t(r * cols_ + c)] = std::move(cells_[std::size_t(r * old_cols + c)]);
    cells_ = std::move(cells);
    // New columns get width -1 and alignment 9. New rows get height -1.
    col_width_.resize(std::size_t(cols_), -1);
    col_align_.resize(std::size_t(cols_), 9);
    fixed_align_.resize(std::size_t(cols_), 9);
    row_height_.resize(std::size_t(rows_), -1);
}

void FlexGrid::set_rows(int n) {
    if (n < 0) throw StepError("grid rows " + std::to_string(n));
    rows_ = n;
    resize_cells();
    // `std::max` keeps the clamp range valid when the count drops to 0, leaving the index at 0.
    row_ = std::clamp(row_, 0, std::max(0, n - 1));
    row_sel_ = std::clamp(row_sel_, 0, std::max(0, n - 1));
    notify(Prop::List);
}

void FlexGrid::set_cols(int n) {
    if (n < 0) throw StepError("grid columns " + std::to_string(n));
    // Cells move with their column count: copy through the old layout.
    std::vector<std::string> old = cells_;
    int oc = cols_;
    cols_ = n;
    // Example: going from 3 columns to 2 moves cell (1,1) from old index 4 to new index 3.
    cells_.assign(std::size_t(rows_) * std::size_t(n), {});
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < std::min(n, oc); ++c)
            cells_[std::size_t(r * n + c)] = old[std::size_t(r * oc + c)];
    col_width_.resize(std::size_t(n), -1);
    col_align_.resize(std::size_t(n), 9);
    fixed_align_.resize(std::size_t(n), 9);
    col_ = std::clamp(col_, 0, std::max(0, n - 1));
    col_sel_ = std::clamp(col_sel_, 0, std::max(0, n - 1));
    notify(Prop::List);
}

void FlexGrid::check(int r, int c) const {
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_)
        throw StepError("cell (" + std::to_string(r) + ", " + std::to_string(c) + ") outside " +
                        display_name());
}

const std::string& FlexGrid::cell(int r, int c) const {
    check(r, c);
    return cells_[std::size_t(r * cols_ + c)];
}

void FlexGrid::set_text_matrix(int r, int c, const std::string& s) {
    check(r, c);
    auto& cell = cells_[std::size_t(r * cols_ + c)];
    if (cell == s) return;
    cell = s;
    notify(Prop::Text);
}

void FlexGrid::set_row(int r) {
    if (r < 0 || r >= rows_) throw StepError("grid row " + std::to_string(r));
    // Moving the current row collapses the selection onto the current cell.
    row_sel_ = r;
    col_sel_ = col_;
    // Value is notified even when the row stays the same, because the selection may have moved.
    // `row_col_change` fires only on a real change.
    if (r == row_) {
        notify(Prop::Value);
        return;
    }
    row_ = r;
    notify(Prop::Value);
    raise(&Events::row_col_change, &ArrayEvents::row_col_change);
}

void FlexGrid::set_col(int c) {
    if (c < 0 || c >= cols_) throw StepError("grid column " + std::to_string(c));
    col_sel_ = c;
    row_sel_ = row_;
    if (c == col_) {
        notify(Prop::Value);
        return;
    }
    col_ = c;
    notify(Prop::Value);
    raise(&Events::row_col_change, &ArrayEvents::row_col_change);
}

void FlexGrid::set_row_sel(int r) {
    if (r < 0 || r >= rows_) throw StepError("grid row " + std::to_string(r));
    row_sel_ = r;
    notify(Prop::Value);
}

void FlexGrid::set_col_sel(int c) {
    if (c < 0 || c >= cols_) throw StepError("grid column " + std::to_string(c));
    col_sel_ = c;
    notify(Prop::Value);
}

double FlexGrid::col_width(int c) const {
    if (c < 0 || c >= cols_) throw StepError("grid column " + std::to_string(c));
    return col_width_[std::size_t(c)];
}

void FlexGrid::set_col_width(int c, double twips) {
    if (c < 0 || c >= cols_) throw StepError("grid column " + std::to_string(c));
    col_width_[std::size_t(c)] = twips;
    notify(Prop::Geometry);
}

double FlexGrid::row_height(int r) const {
    if (r < 0 || r >= rows_) throw StepError("grid row " + std::to_string(r));
    return row_height_[std::size_t(r)];
}

void FlexGrid::set_row_height(int r, double twips) {
    if (r < 0 || r >= rows_) throw StepError("grid row " + std::to_string(r));
    row_height_[std::size_t(r)] = twips;
    notify(Prop::Geometry);
}

int16_t FlexGrid::col_alignment(int c) const {
    if (c < 0 || c >= cols_) throw StepError("grid column " + std::to_string(c));
    return col_align_[std::size_t(c)];
}

void FlexGrid::set_col_alignment(int c, int16_t a) {
    // Alignment codes outside 0 to 9 are rejected along with bad columns.
    if (c < 0 || c >= cols_ || a < 0 || a > 9) throw StepError("grid alignment");
    col_align_[std::size_t(c)] = a;
    notify(Prop::Style);
}

int16_t FlexGrid::fixed_alignment(int c) const {
    if (c < 0 || c >= cols_) throw StepError("grid column " + std::to_string(c));
    return fixed_align_[std::size_t(c)];
}

void FlexGrid::set_fixed_alignment(int c, int16_t a) {
    if (c < 0 || c >= cols_ || a < 0 || a > 9) throw StepError("grid alignment");
    fixed_align_[std::size_t(c)] = a;
    notify(Prop::Style);
}

void FlexGrid::user_click_cell(int r, int c) {
    check(r, c);
    // Clicks on fixed rows or columns leave the current row or column alone, but `click` is still
    // raised.
    if (r >= fixed_rows) set_row(r);
    if (c >= fixed_cols) set_col(c);
    raise(&Events::click, &ArrayEvents::click);
}

}  // namespace suite::forms
