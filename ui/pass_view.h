// "Menetek": the passes of the last expansion, one row each (number, macro,
// calls replaced), beside the text after the selected pass, in which what
// that pass inserted is highlighted. The arrow keys step through the list.
//
// The text is shown in a read-only text box of the window's kind, which
// takes a long text in pieces (box_text.h); a long text is loaded only once
// the list has rested for a moment, so that holding an arrow key down does
// not load every text on the way. The highlights are made for the rows in
// sight only, as the box scrolls, so a pass of a hundred thousand calls
// costs no more to show than one of a few.
#pragma once

// ui
#include "ui/byte_places.h"
#include "ui/memo_box.h"

// engine
#include "engine/expansion_notes.h"
#include "engine/line_rule.h"

// Qt
#include <QAbstractTableModel>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

// std
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace makro {

// The passes as a table: row 0 is the text before the first pass, row k
// pass k; columns "Menet", "Makró", "Cserélt hívások".
class PassListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit PassListModel(std::vector<PassRecord> passes, QObject* parent = nullptr);

  // Pass k, for k from 1 to PassCount().
  [[nodiscard]] const PassRecord& Pass(std::int32_t k) const {
    return passes_[static_cast<std::size_t>(k - 1)];
  }
  [[nodiscard]] std::int32_t PassCount() const { return static_cast<std::int32_t>(passes_.size()); }

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role = Qt::DisplayRole) const override;

 private:
  std::vector<PassRecord> passes_;
};

class PassView : public QWidget {
  Q_OBJECT

 public:
  // The text after pass k (0: before the first), as the engine holds it;
  // valid until the next call.
  using TextAfter = std::function<std::string_view(std::int32_t pass)>;

  // A window of its own over `parent`, the list and the text in `textFont`,
  // the caption above the text in `captionFont`, pass 1 selected (or the
  // text before, when there is none).
  PassView(QWidget* parent, const QFont& textFont, const QFont& captionFont,
           std::vector<PassRecord> passes, TextAfter textAfter);

  // Selects row `pass` (0 to PassCount()) and shows its text.
  void ShowPass(std::int32_t pass);
  [[nodiscard]] std::int32_t ShownPass() const { return shownPass_; }

  // Shows the text after `pass` with the bytes `offset` to `offset +
  // length` of it (as the engine holds it) selected and in sight.
  void SelectInText(std::int32_t pass, std::size_t offset, std::size_t length);

  // The text after the shown pass as the engine holds it; the box holds it
  // shaped. Valid until the view asks for another pass's text.
  [[nodiscard]] std::string_view TextAfterShownPass() const { return textAfter_(shownPass_); }

  [[nodiscard]] QTreeView* PassList() const { return list_; }
  [[nodiscard]] MemoBox* TextBox() const { return box_; }
  [[nodiscard]] QLabel* Caption() const { return caption_; }

 signals:
  // The box shows the text after `pass`, its highlights made.
  void TextShown(std::int32_t pass);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CurrentChanged(int row);
  // Whether the texts after passes `a` and `b` are the same: every pass
  // between replaced nothing.
  [[nodiscard]] bool SameText(std::int32_t a, std::int32_t b) const;
  // Loads the text of the current row, when it is not the one shown.
  void LoadCurrent();
  void UpdateCaption();
  // Remakes the highlights of the rows in sight.
  void UpdateHighlights();

  PassListModel model_;
  TextAfter textAfter_;
  QTreeView* list_;
  QLabel* caption_;
  MemoBox* box_;
  QTimer rest_;
  std::int32_t shownPass_ = -1;   // whose text the box holds
  std::int32_t loadedPass_ = -1;  // whose text was last loaded into the box
  // The inserted ranges of the shown pass, in the text as the box holds it.
  std::vector<std::pair<std::size_t, std::size_t>> inserted_;
  std::optional<ShapedOffsets> shaped_;
  std::optional<BytePlaces> places_;
  struct Selection {
    std::size_t offset, length;
  };
  std::optional<Selection> pendingSelection_;
  bool updatingHighlights_ = false;
  bool loading_ = false;  // while the box takes a text in
};

}  // namespace makro
