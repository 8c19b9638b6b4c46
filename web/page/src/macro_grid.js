// The macro grid: the heading row and the number column fixed in the
// button-face colour, five columns of the window's widths, rows of 20 pixels,
// read-only. Only the rows in sight are drawn, so a table of many thousand
// macros scrolls as quickly as one of ten.
//
// The user can select a cell or a range of cells with the mouse (Shift
// extends), move between cells with the arrows, Tab and Shift+Tab, Home,
// End, Page Up and Page Down, widen or narrow a column by dragging the right
// edge of its heading, and make a row taller or lower by dragging the lower
// edge of its number.

const ROW_HEIGHT = 20;
const INITIAL_WIDTHS = [21, 102, 34, 215, 329];
const RESIZE_GRIP = 4; // pixels left of a heading's right edge that drag it
const MIN_SIZE = 5; // the least width of a column and height of a row

export class MacroGrid {
  // A grid in `element`, reached by Tab at `tabIndex`, showing `rows` (row 0
  // the headings, each row five strings).
  constructor(element, { tabIndex, rows }) {
    this.element = element;
    this.widths = INITIAL_WIDTHS.slice();
    // The rows the user has given a height of their own; every other row is
    // ROW_HEIGHT high.
    this.heights = new Map();
    this.rows = rows;
    // No cell is current until the grid first takes the focus.
    this.current = null;
    this.anchor = null;
    this.drawn = new Map();

    element.classList.add("grid");
    element.tabIndex = tabIndex;
    element.setAttribute("role", "grid");
    element.setAttribute("aria-readonly", "true");
    this.sizer = document.createElement("div");
    this.sizer.className = "grid-sizer";
    this.heading = document.createElement("div");
    this.heading.className = "grid-row grid-heading";
    this.body = document.createElement("div");
    this.body.className = "grid-body";
    this.sizer.append(this.heading, this.body);
    element.append(this.sizer);

    element.addEventListener("scroll", () => this.draw());
    element.addEventListener("focus", () => {
      if (!this.current && this.rowCount() > 1) this.select(1, 1);
    });
    element.addEventListener("keydown", (event) => this.onKey(event));
    element.addEventListener("mousedown", (event) => this.onMouseDown(event));
    element.addEventListener("mousemove", (event) => this.onHover(event));
    this.show(rows);
  }

  // Shows `rows` (row 0 the headings), every row ROW_HEIGHT high again; the
  // selection stays where it was when the rows still reach it.
  show(rows) {
    this.rows = rows;
    this.heights.clear();
    const last = this.rowCount() - 1;
    if (this.current && this.current.row > last)
      this.current = last >= 1 ? { row: last, column: this.current.column } : null;
    if (this.anchor && (!this.current || this.anchor.row > last)) this.anchor = this.current && { ...this.current };
    this.layout();
  }

  rowCount() {
    return this.rows.length;
  }

  // The text of a cell as shown.
  cellText(row, column) {
    const cells = this.rows[row];
    return cells ? cells[column] ?? "" : "";
  }

  rowHeight(row) {
    return this.heights.get(row) ?? ROW_HEIGHT;
  }

  // Where `row` begins, from the top of the heading row.
  rowTop(row) {
    let top = row * ROW_HEIGHT;
    for (const [other, height] of this.heights) if (other < row) top += height - ROW_HEIGHT;
    return top;
  }

  // The row at `y` pixels from the top of the heading row (rowCount() below
  // the last).
  rowAt(y) {
    let low = 0;
    let high = this.rowCount();
    while (low < high) {
      const middle = (low + high) >> 1;
      if (this.rowTop(middle + 1) <= y) low = middle + 1;
      else high = middle;
    }
    return low;
  }

  layout() {
    const total = this.widths.reduce((a, b) => a + b, 0);
    this.sizer.style.width = `${total}px`;
    this.sizer.style.height = `${this.rowTop(this.rowCount())}px`;
    this.fillRow(this.heading, 0);
    for (const element of this.drawn.values()) element.remove();
    this.drawn.clear();
    this.draw();
  }

  // Draws the rows in sight and drops the others.
  draw() {
    const top = this.element.scrollTop;
    const height = this.element.clientHeight || 120;
    const first = Math.max(1, this.rowAt(top));
    const last = Math.min(this.rowCount() - 1, this.rowAt(top + height));
    for (const [row, element] of this.drawn) {
      if (row < first || row > last) {
        element.remove();
        this.drawn.delete(row);
      }
    }
    for (let row = first; row <= last; ++row) {
      let element = this.drawn.get(row);
      if (!element) {
        element = document.createElement("div");
        element.className = "grid-row";
        element.style.top = `${this.rowTop(row)}px`;
        element.style.height = `${this.rowHeight(row)}px`;
        this.fillRow(element, row);
        this.body.append(element);
        this.drawn.set(row, element);
      }
      this.markSelection(element, row);
    }
  }

  fillRow(element, row) {
    element.replaceChildren();
    for (let column = 0; column < this.widths.length; ++column) {
      const cell = document.createElement("div");
      cell.className = row === 0 || column === 0 ? "grid-cell grid-fixed" : "grid-cell";
      cell.style.width = `${this.widths[column]}px`;
      cell.textContent = this.cellText(row, column);
      element.append(cell);
    }
  }

  markSelection(element, row) {
    if (!this.current) return;
    const [top, bottom] = ordered(this.anchor.row, this.current.row);
    const [left, right] = ordered(this.anchor.column, this.current.column);
    const cells = element.children;
    for (let column = 1; column < cells.length; ++column) {
      const selected = row >= top && row <= bottom && column >= left && column <= right;
      cells[column].classList.toggle("grid-selected", selected);
      cells[column].classList.toggle("grid-current", row === this.current.row && column === this.current.column);
    }
  }

  // Makes (row, column) the current cell; with `extend` the range from the
  // anchor reaches it, otherwise it is the anchor too. Scrolls it into sight.
  select(row, column, extend = false) {
    const last = this.rowCount() - 1;
    if (last < 1) return;
    this.current = { row: clamp(row, 1, last), column: clamp(column, 1, this.widths.length - 1) };
    if (!extend) this.anchor = { ...this.current };
    this.scrollToCurrent();
    this.draw();
  }

  scrollToCurrent() {
    const element = this.element;
    const top = this.rowTop(this.current.row);
    const bottom = top + this.rowHeight(this.current.row);
    const visibleTop = element.scrollTop + ROW_HEIGHT; // below the headings
    if (top < visibleTop) element.scrollTop = top - ROW_HEIGHT;
    else if (bottom > element.scrollTop + element.clientHeight)
      element.scrollTop = bottom - element.clientHeight;
    let left = 0;
    for (let column = 0; column < this.current.column; ++column) left += this.widths[column];
    const right = left + this.widths[this.current.column];
    const visibleLeft = element.scrollLeft + this.widths[0];
    if (left < visibleLeft) element.scrollLeft = left - this.widths[0];
    else if (right > element.scrollLeft + element.clientWidth)
      element.scrollLeft = Math.min(left - this.widths[0], right - element.clientWidth);
  }

  onKey(event) {
    if (event.altKey || event.ctrlKey || event.metaKey || !this.current) return;
    const { row, column } = this.current;
    const page = Math.max(1, Math.floor(this.element.clientHeight / ROW_HEIGHT) - 1);
    const columns = this.widths.length - 1;
    const shift = event.shiftKey;
    switch (event.key) {
      case "ArrowUp": this.select(row - 1, column, shift); break;
      case "ArrowDown": this.select(row + 1, column, shift); break;
      case "ArrowLeft": this.select(row, column - 1, shift); break;
      case "ArrowRight": this.select(row, column + 1, shift); break;
      case "PageUp": this.select(row - page, column, shift); break;
      case "PageDown": this.select(row + page, column, shift); break;
      case "Home": this.select(row, 1, shift); break;
      case "End": this.select(row, columns, shift); break;
      case "Tab": {
        // Tab walks the cells row by row; past the last cell (or before the
        // first) it leaves the grid, as focus moves on.
        const index = (row - 1) * columns + (column - 1) + (shift ? -1 : 1);
        if (index < 0 || index >= (this.rowCount() - 1) * columns) return;
        this.select(1 + Math.floor(index / columns), 1 + (index % columns));
        break;
      }
      default:
        return;
    }
    event.preventDefault();
  }

  // Where the mouse is within the grid's content: in sight (`inSightX`,
  // `inSightY`, from the border's inner edge) and in the sizer (`x`, `y`).
  pointOf(event) {
    const element = this.element;
    const box = element.getBoundingClientRect();
    const inSightX = event.clientX - box.left - element.clientLeft;
    const inSightY = event.clientY - box.top - element.clientTop;
    return { inSightX, inSightY, x: inSightX + element.scrollLeft, y: inSightY + element.scrollTop };
  }

  // The column whose heading's right edge is under the mouse, or -1.
  gripAt(event) {
    const { inSightY, x } = this.pointOf(event);
    if (inSightY < 0 || inSightY >= ROW_HEIGHT) return -1;
    let edge = 0;
    for (let column = 0; column < this.widths.length; ++column) {
      edge += this.widths[column];
      if (x >= edge - RESIZE_GRIP && x <= edge + 1) return column;
    }
    return -1;
  }

  // The row whose number's lower edge is under the mouse, or -1.
  rowGripAt(event) {
    const { inSightX, y } = this.pointOf(event);
    if (inSightX < 0 || inSightX >= this.widths[0]) return -1;
    const row = this.rowAt(y);
    if (row < 1 || row >= this.rowCount()) return -1;
    return this.rowTop(row + 1) - y <= RESIZE_GRIP ? row : -1;
  }

  // The cell under the mouse, in the grid's rows and columns.
  cellAt(event) {
    const { x, y } = this.pointOf(event);
    let column = 0;
    let edge = this.widths[0];
    while (column < this.widths.length - 1 && x >= edge) edge += this.widths[++column];
    return { row: this.rowAt(y), column };
  }

  onHover(event) {
    this.element.style.cursor = this.gripAt(event) >= 0 ? "col-resize" : this.rowGripAt(event) >= 0 ? "row-resize" : "";
  }

  onMouseDown(event) {
    if (event.button !== 0) return;
    const grip = this.gripAt(event);
    if (grip >= 0) {
      event.preventDefault();
      this.element.focus();
      const startX = event.clientX;
      const startWidth = this.widths[grip];
      followUntilRelease((e) => {
        this.widths[grip] = Math.max(MIN_SIZE, startWidth + e.clientX - startX);
        this.layout();
      });
      return;
    }
    const rowGrip = this.rowGripAt(event);
    if (rowGrip >= 0) {
      event.preventDefault();
      this.element.focus();
      const startY = event.clientY;
      const startHeight = this.rowHeight(rowGrip);
      followUntilRelease((e) => {
        this.heights.set(rowGrip, Math.max(MIN_SIZE, startHeight + e.clientY - startY));
        this.layout();
      });
      return;
    }
    const { row, column } = this.cellAt(event);
    if (row < 1 || column < 1 || row >= this.rowCount()) return;
    event.preventDefault();
    this.element.focus();
    this.select(row, column, event.shiftKey);
    followUntilRelease((e) => {
      const cell = this.cellAt(e);
      this.select(cell.row, cell.column, true);
    });
  }
}

// Hands every move of the mouse to `move` until its button is released,
// wherever the pointer goes meanwhile: a drag that leaves the grid goes on.
function followUntilRelease(move) {
  const up = () => {
    window.removeEventListener("mousemove", move);
    window.removeEventListener("mouseup", up);
  };
  window.addEventListener("mousemove", move);
  window.addEventListener("mouseup", up);
}

function ordered(a, b) {
  return a <= b ? [a, b] : [b, a];
}

function clamp(value, low, high) {
  return Math.min(high, Math.max(low, value));
}
