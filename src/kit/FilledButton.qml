import Ostrel.Kit

// A filled button of the kit (see KitButton for its properties).
KitButton {
    variant: "filled"
}
