object CloseForm: TCloseForm
  Width = 200
  Height = 120
  OnClose = Closing
  object Tk: TTimer
    Enabled = False
    Interval = 10
    OnTimer = Tick
  end
end
