object ModalDlgForm: TModalDlgForm
  Caption = 'Dialog'
  Left = 20
  Top = 20
  Width = 300
  Height = 160
  object OpenButton: TButton
    Left = 8
    Top = 8
    Caption = 'Open'
    OnClick = OpenButtonClick
  end
  object OkButton: TButton
    Left = 8
    Top = 40
    Caption = 'OK'
    ModalResult = 1
  end
end
