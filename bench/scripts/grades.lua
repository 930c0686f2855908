local function work(n, rounds)
  local t = {}
  for i = 0, n - 1 do
    t[i] = (i * 37) % 80 + 10.5
  end
  local passed, high = 0, 0
  for round = 1, rounds do
    for j = 0, n - 1 do
      if t[j] > 60 then passed = passed + 1 end
      if t[j] >= 85 then high = high + 1 end
    end
    for j = 0, n - 1 do
      if t[j] > 88 then t[j] = t[j] - 75 else t[j] = t[j] + 2.5 end
    end
  end
  return passed * 1000 + high
end
print(work(5000, 4))
