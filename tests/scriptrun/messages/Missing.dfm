object MissingForm: TMissingForm
  Caption = 'A routine the script lacks'
  object Button1: TButton
    Caption = 'Count'
    OnClick = Button1Click
  end
end
