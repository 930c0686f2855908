object HiderForm: THiderForm
  Caption = 'Hider'
  Left = 20
  Top = 20
  Width = 300
  Height = 160
  OnResize = FormResize
  OnShow = FormShow
  OnHide = FormHide
  OnActivate = FormActivate
  OnPaint = FormPaint
  object Tick: TTimer
    Interval = 10
    OnTimer = TickTimer
  end
end
