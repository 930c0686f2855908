object LaterForm: TLaterForm
  Caption = 'Later'
  Width = 300
  Height = 160
  OnClose = FormClose
  object CountButton: TButton
    Left = 8
    Top = 8
    Caption = 'Count'
    OnClick = CountButtonClick
  end
  object ModalButton: TButton
    Left = 8
    Top = 40
    Caption = 'Modal'
    OnClick = ModalButtonClick
  end
  object OkButton: TButton
    Left = 8
    Top = 72
    Caption = 'OK'
    ModalResult = 1
  end
  object Pad: TPanel
    Left = 120
    Top = 8
    Width = 150
    Height = 90
    OnMouseWheelDown = PadMouseWheelDown
  end
end
