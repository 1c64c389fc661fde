#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/options/form_row.h"
#include "ui/widgets/text_field.h"

namespace lumivo {

// A label with one or more text fields at the right, each bound to a setting shown as text: a
// field shows its read(); what the user commits (Enter, or leaving the field) goes to its
// write(), and then the field shows read() again, so a text that could not be used turns back
// into the stored one.
class FieldRow final : public FormRow {
public:
    struct Field {
        int id;
        std::wstring name;  // what screen readers call it
        int width96;
        std::function<std::wstring()> read;
        std::function<void(const std::wstring&)> write;
    };

    FieldRow(HWND parent, std::wstring label, std::vector<Field> fields);

    int preferredWidth96(const Painter& painter) const override;
    int height96() const override;
    void place(RECT row96, UINT dpi) override;
    void paint(Painter& painter) const override;
    HWND firstControl() const override { return _widgets.front()->edit(); }

private:
    std::vector<Widget*> controls() const override;
    int _fieldsWidth96() const;

    std::wstring _label;
    std::vector<Field> _fields;
    std::vector<std::unique_ptr<TextField>> _widgets;
    RECT _row96{};
};

}  // namespace lumivo
