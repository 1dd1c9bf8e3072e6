/*
 * Shows the data source's rows as a column of subviews, one cell for each, and turns touches into
 * scrolling or a choice. ReloadData rebuilds iCells and returns to the top; Place then sets the
 * frames from fOffset, as it does after each drag step. RowAtPoint reads the same offset, so a
 * touch finds the row drawn under it.
 */
#include "UITableView.h"

#include <algorithm>
#include <cmath>

#include "UITableViewCell.h"

UITableView::UITableView(const CGRect& frame) : UIView(frame) {
    SetClipsToBounds(true);
    SetBackgroundColor(0xFFFFFFFFu);
}

void UITableView::ReloadData() {
    // The old cells go into the pool before the source is asked, so that it can dequeue them while
    // making the new rows.
    for (const auto& cell : iCells) {
        cell->RemoveFromSuperview();
        iReusable.emplace(cell->ReuseIdentifier(), cell);
    }
    iCells.clear();
    const int rows = lpSource ? std::max(0, lpSource->NumberOfRowsInSection(*this, 0)) : 0;
    for (int row = 0; row < rows; ++row) {
        std::shared_ptr<UITableViewCell> cell = lpSource->CellForRowAtIndexPath(*this, row);
        if (!cell) continue;
        iCells.push_back(cell);
        AddSubview(cell);
    }
    // Cells not taken again are let go.
    iReusable.clear();
    fOffset = 0;
    Place();
}

std::shared_ptr<UITableViewCell> UITableView::DequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = iReusable.find(identifier);
    if (it == iReusable.end()) return nullptr;
    std::shared_ptr<UITableViewCell> cell = it->second;
    // Taken out of the pool, so that two rows cannot be given the same cell.
    iReusable.erase(it);
    return cell;
}

UITableViewCell* UITableView::CellForRow(int row) const {
    return row >= 0 && row < int(iCells.size()) ? iCells[size_t(row)].get() : nullptr;
}

int UITableView::RowAtPoint(const CGPoint& p) const {
    if (!Bounds().Contains(p)) return -1;
    // With fOffset 60, a touch at y 50 is 110 into the list, and 110 / 44 rounds down to row 2.
    const int row = int(std::floor((p.y + fOffset) / kRowHeight));
    return row >= 0 && row < int(iCells.size()) ? row : -1;
}

void UITableView::Place() {
    const double width = Bounds().size.width;
    for (size_t i = 0; i < iCells.size(); ++i)
        iCells[i]->SetFrame(CGRectMake(0, double(i) * kRowHeight - fOffset, width, kRowHeight));
}

void UITableView::TouchesBegan(const CGPoint& p) {
    iPressedRow = RowAtPoint(p);
    iPressAt = p;
    iDragged = false;
}

void UITableView::TouchesMoved(const CGPoint& p) {
    // iPressAt moves just when a step is applied, so slow movements add up until they reach 4.
    if (!iScrolls || std::fabs(p.y - iPressAt.y) < 4) return;
    iDragged = true;
    // Ten rows in a height of 300 can scroll by 440 - 300 = 140; a list that fits cannot scroll.
    const double most = std::max(0.0, double(iCells.size()) * kRowHeight - Bounds().size.height);
    fOffset = std::clamp(fOffset - (p.y - iPressAt.y), 0.0, most);
    iPressAt = p;
    Place();
}

void UITableView::TouchesEnded(const CGPoint& p) {
    const int row = iPressedRow;
    // The press is over before the delegate is called, so a reload from there finds no row still
    // pressed.
    iPressedRow = -1;
    if (iDragged || row < 0 || RowAtPoint(p) != row) return;
    if (lpDelegate) lpDelegate->DidSelectRowAtIndexPath(*this, row);
}

void UITableView::TouchesCancelled() {
    iPressedRow = -1;
}
