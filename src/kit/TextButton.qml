import Ostrel.Kit

// A text button of the kit (see KitButton for its properties).
KitButton {
    variant: "text"
}
