local function work(n)
  local a, b, c = {}, {}, {}
  for i = 0, n - 1 do
    for j = 0, n - 1 do
      a[i * n + j] = (i * 3 + j) % 3 // 2 + 0.5
      b[i * n + j] = (i + j * 7) % 2
    end
  end
  local total = 0
  for round = 1, 3 do
    for i = 0, n - 1 do
      for j = 0, n - 1 do
        c[i * n + j] = round
        for k = 0, n - 1 do
          c[i * n + j] = c[i * n + j] + a[i * n + k] * b[k * n + j]
        end
      end
    end
    for i = 0, n - 1 do
      total = total + c[i * n + (i * 7 + round) % n] * 2
    end
  end
  return total
end
print(string.format("%d", work(60)))
