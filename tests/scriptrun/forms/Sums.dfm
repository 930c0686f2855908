object SumsForm: TSums
  Caption = 'Sums'
  object Edit1: TEdit
    OnChange = Edit1Change
  end
end
