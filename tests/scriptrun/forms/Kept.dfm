object KeptForm: TKeptForm
  Caption = 'Kept'
  object Items: TListView
    ViewStyle = vsReport
  end
end
