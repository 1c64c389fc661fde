#pragma once

#include "ui/brand.h"

// The measures of a form's sections and rows, in 96-DPI units, shared by its rows.
namespace lumivo::form_metrics {

constexpr TextStyle kCaption = Brand::mono(8, Brand::accent, Brand::bold);
constexpr TextStyle kLabel = Brand::mono(9).withHeight(1.0f);
constexpr TextStyle kManagedNote = Brand::mono(7, Brand::muted).withHeight(1.0f);

constexpr int kCaptionHeight = 14;
constexpr int kCaptionGap = 4;  // between a section's caption and its first row
constexpr int kSectionGap = 14;
constexpr int kRowGap = 4;
constexpr int kLabelGap = 8;            // between a label and its control
constexpr int kManagedNoteHeight = 11;  // the line under a label that names a policy

constexpr int kPillWidth = 64;
constexpr int kPillHeight = 28;
constexpr int kSwitchRowHeight = kPillHeight;
constexpr int kChoiceHeight = 24;
constexpr int kChoiceGap = 2;
// Between the columns of a choice laid out in more than one.
constexpr int kChoiceColumnGap = 12;

}  // namespace lumivo::form_metrics
