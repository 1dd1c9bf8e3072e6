#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UIView.h"

class UITableView;
class UITableViewCell;

// Where a list gets its rows (one section) and where it reports a choice.
class UITableViewDataSource {
public:
    virtual int NumberOfRowsInSection(UITableView& table, int section) = 0;
    virtual std::shared_ptr<UITableViewCell> CellForRowAtIndexPath(UITableView& table, int row) = 0;

protected:
    ~UITableViewDataSource() = default;
};

class UITableViewDelegate {
public:
    virtual void DidSelectRowAtIndexPath(UITableView& table, int row) = 0;

protected:
    ~UITableViewDelegate() = default;
};

// A list of rows as the platform's table view is used here: one section,
// rows 44 points high one under the other from the top (cut at the
// bounds; scrolled by dragging when scrolling is on), cells asked from the
// data source at each ReloadData and kept for reuse by their identifier,
// and a tap that ends on the row it began on selects it.
class UITableView : public UIView {
public:
    static constexpr double kRowHeight = 44;

    explicit UITableView(const CGRect& frame = CGRect());

    void SetDataSource(UITableViewDataSource* source) { lpSource = source; }
    void SetDelegate(UITableViewDelegate* delegate) { lpDelegate = delegate; }
    bool ScrollEnabled() const { return iScrolls; }
    void SetScrollEnabled(bool on) { iScrolls = on; }

    void ReloadData();
    // A cell of the last load with that identifier that no row shows now.
    std::shared_ptr<UITableViewCell> DequeueReusableCellWithIdentifier(const std::string& identifier);
    int NumberOfRows() const { return int(iCells.size()); }
    UITableViewCell* CellForRow(int row) const;
    // The row under a point of the bounds; -1 for none.
    int RowAtPoint(const CGPoint& p) const;
    double ContentOffset() const { return fOffset; }

    void TouchesBegan(const CGPoint& p) override;
    void TouchesMoved(const CGPoint& p) override;
    void TouchesEnded(const CGPoint& p) override;
    void TouchesCancelled() override;

private:
    void Place();

    UITableViewDataSource* lpSource = nullptr;
    UITableViewDelegate* lpDelegate = nullptr;
    bool iScrolls = true;
    std::vector<std::shared_ptr<UITableViewCell>> iCells;
    std::multimap<std::string, std::shared_ptr<UITableViewCell>> iReusable;
    double fOffset = 0;
    int iPressedRow = -1;
    CGPoint iPressAt;
    bool iDragged = false;
};
