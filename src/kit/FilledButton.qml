import Ostrel

// A filled button of the kit (see KitButton for its properties).
KitButton {
    variant: "filled"
}
