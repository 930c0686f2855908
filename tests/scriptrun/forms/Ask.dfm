object AskForm: TAskForm
  Caption = 'Ask'
  Width = 320
  Height = 140
  object Edit1: TEdit
    Left = 8
    Top = 8
  end
  object Button1: TButton
    Left = 8
    Top = 40
    Caption = 'OK'
    Default = True
    OnClick = Button1Click
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 1
    OnTimer = Timer1Timer
  end
end
