object BigForm: TBigForm
  Width = 400
  Height = 300
  object G: TStringGrid
    Width = 300
    Height = 150
    ColCount = 1000
    RowCount = 1000
  end
  object M: TMemo
    Top = 160
    Width = 190
    Height = 100
  end
  object R: TRichEdit
    Left = 200
    Top = 160
    Width = 190
    Height = 100
  end
  object T: TTreeView
    Left = 200
    Width = 90
    Height = 150
  end
  object V: TListView
    Left = 300
    Width = 90
    Height = 150
  end
  object Closer: TTimer
    Interval = 1
    OnTimer = CloserTimer
  end
end
