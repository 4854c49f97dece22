#pragma once

#include <array>

// One feature of the product as the sign-in screen presents it. `icon` is a Material Icons name.
struct AppFeature {
    const char* title;
    const char* description;
    const char* icon;
};

// The six features, in the order the screen shows them.
inline constexpr std::array<AppFeature, 6> appFeatures{{
    {"Fast checkout", "Barcode sales, payments, discounts, and receipts.", "point_of_sale"},
    {"Inventory control", "Track stock and receive low-stock warnings.", "inventory_2"},
    {"Business reports", "Understand daily, weekly, and monthly performance.", "insights"},
    {"Works offline", "Keep selling and synchronize when connected.", "cloud_off"},
    {"Business documents", "Create invoices, proformas, quotations, and more.", "description"},
    {"Staff permissions", "Control exactly what each employee may access.", "admin_panel_settings"},
}};

// A short icon-and-text note about where and how the app runs.
struct PlatformNote {
    const char* text;
    const char* icon;
};

inline constexpr std::array<PlatformNote, 3> platformNotes{{
    {"Offline sync", "cloud_sync"},
    {"Phone, web & desktop", "devices"},
    {"Secure staff access", "verified_user"},
}};
