# Theme, shared helpers and the UI kit.
list(APPEND OSTREL_SOURCES
  core/color_scheme.cpp core/color_scheme.h
  core/app_theme.cpp core/app_theme.h
  core/fonts.cpp core/fonts.h
  core/snack_bar.cpp core/snack_bar.h
  core/clock.h
  core/number_text.cpp core/number_text.h
  core/signalled_or_gone.h
  core/product_list_model.cpp core/product_list_model.h
  core/segment_entry.h
  core/gadget_list_model.cpp core/gadget_list_model.h
)
list(APPEND OSTREL_QML_FILES
  core/AppBadge.qml
  core/AppBar.qml
  core/AppCard.qml
  core/AppChip.qml
  core/AppDialog.qml
  core/AppIcon.qml
  core/AppMenu.qml
  core/AppMenuItem.qml
  core/AppText.qml
  core/AppTextArea.qml
  core/AppTextField.qml
  core/AppToolTip.qml
  core/AppWindow.qml
  core/BottomSheet.qml
  core/ButtonColors.qml
  core/CircularProgress.qml
  core/DatePickerDialog.qml
  core/DraggableSheet.qml
  core/DropdownField.qml
  core/ExtendedFab.qml
  core/FilledButton.qml
  core/FilterChip.qml
  core/FullScreenDialog.qml
  core/Gallery.qml
  core/GalleryPage.qml
  core/IconButton.qml
  core/KitButton.qml
  core/LinearProgress.qml
  core/ModalBackdrop.qml
  core/NavigationBar.qml
  core/NotchedOutline.qml
  core/OutlinedButton.qml
  core/OverlayNotice.qml
  core/RefreshableList.qml
  core/SegmentedButtons.qml
  core/SheetBackground.qml
  core/SnackBarHost.qml
  core/StateLayer.qml
  core/TextButton.qml
  core/TonalButton.qml
)
list(APPEND OSTREL_RESOURCES
  core/fonts/Roboto-Regular.ttf
  core/fonts/Roboto-Medium.ttf
  core/fonts/Roboto-Bold.ttf
  core/fonts/Roboto-Black.ttf
  core/fonts/MaterialIcons-Regular.ttf
)
