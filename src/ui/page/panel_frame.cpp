#include "ui/page/panel_frame.h"

#include "ui/brand.h"
#include "ui/home_page_layout.h"
#include "ui/painter.h"

namespace lumivo {

void paintPanelFrame(Painter& painter, RECT bounds, const std::wstring& caption) {
    painter.fill(bounds, Brand::panelInset);
    painter.frame(bounds, Brand::border);
    painter.text(page_layout::panelCaption(bounds), caption,
                 Brand::mono(8, Brand::accent, Brand::bold));
}

}  // namespace lumivo
