#pragma once

#include <QString>
#include <variant>
#include <vector>

// A receipt as the caller describes it: lines of ready-made text (amounts already formatted by
// the caller), rows, separators, codes and paper actions. The encoder and the driver-mode painter
// both turn the same document into paper.
namespace receipt {

enum class Align { Left, Center, Right };
enum class Overflow { Wrap, Cut }; // what a text longer than the line does

struct Style {
    bool bold = false;
    int width = 1;  // character width multiplier, 1-8
    int height = 1; // character height multiplier, 1-8
};

struct Text {
    QString text;
    Align align = Align::Left;
    Style style;
    Overflow overflow = Overflow::Wrap;
};

// "label ...... amount": the amount right-aligned at the line's end.
struct Row {
    QString label;
    QString amount;
    Style style;
    Overflow overflow = Overflow::Wrap;
};

struct Separator {
    QChar character = u'-';
};

struct Barcode { // CODE128, printable ASCII only
    QString data;
};

struct QrCode {
    QByteArray data;
};

struct Feed {
    int lines = 1;
};

struct Cut {
    bool partial = false;
};

struct DrawerPulse {};

using Element = std::variant<Text, Row, Separator, Barcode, QrCode, Feed, Cut, DrawerPulse>;

class Document {
public:
    Document& text(QString text, Align align = Align::Left, Style style = {},
                   Overflow overflow = Overflow::Wrap) {
        return add(Text{std::move(text), align, style, overflow});
    }
    Document& row(QString label, QString amount, Style style = {},
                  Overflow overflow = Overflow::Wrap) {
        return add(Row{std::move(label), std::move(amount), style, overflow});
    }
    Document& separator(QChar character = u'-') { return add(Separator{character}); }
    Document& barcode(QString data) { return add(Barcode{std::move(data)}); }
    Document& qrCode(QByteArray data) { return add(QrCode{std::move(data)}); }
    Document& feed(int lines = 1) { return add(Feed{lines}); }
    Document& cut(bool partial = false) { return add(Cut{partial}); }
    Document& drawerPulse() { return add(DrawerPulse{}); }

    Document& add(Element element) {
        elements_.push_back(std::move(element));
        return *this;
    }
    const std::vector<Element>& elements() const { return elements_; }

private:
    std::vector<Element> elements_;
};

} // namespace receipt
