import QtQuick
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Features

// The payment step: the total taken as cash, card and mobile money, alone or together. Card and
// mobile money take an optional reference (the slip's or the transfer's code); "Rest" puts what is
// still owed into a field. "Complete sale" records the sale once the tenders cover the total.
AppDialog {
    id: dialog

    required property PosPageState posState
    readonly property PaymentState payment: posState.payment

    function start() {
        dialog.payment.start()
        dialog.open()
    }

    // One tender: its amount, the rest of the total on a tap, and a reference where it has one.
    component TenderRow: RowLayout {
        id: row

        // The dialog's state, handed in: an inline component does not see the file's ids.
        required property PaymentState payment
        required property string method
        required property string label
        required property string amount
        property bool hasReference: false
        property string reference
        property alias amountField: amountField
        signal amountEdited(string text)
        signal referenceEdited(string text)

        Layout.fillWidth: true
        spacing: 8

        AppTextField {
            id: amountField
            objectName: row.method + "AmountField"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            label: row.label
            dense: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: row.amount
            onTextEdited: row.amountEdited(text)
            onAccepted: row.payment.complete()
        }
        AppTextField {
            objectName: row.method + "ReferenceField"
            visible: row.hasReference
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            label: "Reference"
            dense: true
            text: row.reference
            onTextEdited: row.referenceEdited(text)
            onAccepted: row.payment.complete()
        }
        TextButton {
            objectName: row.method + "RestButton"
            text: "Rest"
            Accessible.name: "Pay the rest by " + row.label
            // Back in the amount, so Enter completes the sale straight after.
            onClicked: {
                row.payment.payRestWith(row.method)
                amountField.forceActiveFocus()
            }
        }
    }

    objectName: "paymentDialog"
    maxWidth: 560
    fullWidth: true
    iconName: "credit_card"
    iconColor: AppTheme.light.primary
    title: "Payment"
    onOpened: cashRow.amountField.forceActiveFocus()

    RowLayout {
        Layout.fillWidth: true
        AppText {
            Layout.fillWidth: true
            text: "Total"
            textStyle: "titleMedium"
        }
        AppText {
            objectName: "paymentTotalText"
            text: dialog.payment.totalText
            textStyle: "headlineSmall"
            font.weight: Font.Black
        }
    }
    TenderRow {
        id: cashRow
        payment: dialog.payment
        method: "cash"
        label: "Cash received"
        amount: dialog.payment.cashText
        onAmountEdited: text => dialog.payment.cashText = text
    }
    TenderRow {
        payment: dialog.payment
        method: "card"
        label: "Card"
        amount: dialog.payment.cardText
        hasReference: true
        reference: dialog.payment.cardReference
        onAmountEdited: text => dialog.payment.cardText = text
        onReferenceEdited: text => dialog.payment.cardReference = text
    }
    TenderRow {
        payment: dialog.payment
        method: "mobile_money"
        label: "Mobile money"
        amount: dialog.payment.mobileText
        hasReference: true
        reference: dialog.payment.mobileReference
        onAmountEdited: text => dialog.payment.mobileText = text
        onReferenceEdited: text => dialog.payment.mobileReference = text
    }
    AppText {
        objectName: "paymentStatusText"
        Layout.fillWidth: true
        text: dialog.payment.statusText
        textStyle: "titleMedium"
        font.weight: Font.Bold
        color: dialog.payment.refused ? AppTheme.light.error : AppTheme.light.primary
    }

    actions: [
        TextButton {
            objectName: "cancelPaymentButton"
            text: "Cancel"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "completeSaleButton"
            text: "Complete sale"
            iconName: "check"
            enabled: dialog.payment.canComplete
            onClicked: dialog.payment.complete()
        }
    ]
}
