object DbgForm: TDbgForm
  Caption = 'Beside the script'
  OnShow = FormShow
  object Label1: TLabel
    Caption = 'Waiting'
  end
  object Button1: TButton
    Top = 24
    Caption = 'Count'
    OnClick = Button1Click
  end
  object Timer1: TTimer
    Interval = 1
    OnTimer = Timer1Timer
  end
end
