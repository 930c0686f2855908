object EvForm: TEvForm
  Caption = 'Events'
  OnShow = FormShow
  OnClose = FormClose
  object Button1: TButton
    Caption = 'Go'
    OnClick = Button1Click
  end
  object Edit1: TEdit
    Top = 30
    OnChange = Edit1Change
  end
  object Panel1: TPanel
    Top = 60
    OnResize = Panel1Resize
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 1
    OnTimer = Timer1Timer
  end
end
