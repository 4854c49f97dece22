import Ostrel.Kit

// A tonal button of the kit (see KitButton for its properties).
KitButton {
    variant: "tonal"
}
